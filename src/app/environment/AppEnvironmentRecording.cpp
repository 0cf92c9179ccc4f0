// The session managers' agent activity, handed to the demo recorder, and the
// chime at the end of a turn.
#include "app/environment/AppEnvironment.h"
#include "recording/DemoRecordingService.h"

namespace velmo {

void AppEnvironment::recordAIGenerating(const QString& agentId) { m_demoRecording->recordAIGenerating(agentId); }
void AppEnvironment::recordAIToolUse(const QString& agentId) { m_demoRecording->recordAIToolUse(agentId); }
void AppEnvironment::recordAIFinished() { m_demoRecording->recordAIFinished(); }

void AppEnvironment::agentTurnCompleted()
{
    if (playCompletionSound() && m_parts.playCompletionSound)
        m_parts.playCompletionSound();
}

} // namespace velmo
