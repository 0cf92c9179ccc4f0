// The session managers' agent activity, handed to the demo recorder.
#include "app/environment/AppEnvironment.h"
#include "recording/DemoRecordingService.h"

namespace velmo {

void AppEnvironment::recordAIGenerating(const QString& agentId) { m_demoRecording->recordAIGenerating(agentId); }
void AppEnvironment::recordAIToolUse(const QString& agentId) { m_demoRecording->recordAIToolUse(agentId); }
void AppEnvironment::recordAIFinished() { m_demoRecording->recordAIFinished(); }

} // namespace velmo
