// The chat's meeting bars reach meeting capture here: the link remembers the
// thread that asked, whichever thread is active when the user stops.
#include "app/environment/AppEnvironment.h"

#include "app/environment/AppSpeech.h"

namespace velmo {

QCoro::Task<std::optional<QString>> AppEnvironment::startMeetingCapture(RoutineExecution* thread)
{
    co_return co_await m_speech->meetingLink().startMeetingCapture(thread);
}

QCoro::Task<> AppEnvironment::stopMeetingCapture() { co_await m_speech->meetingLink().stopMeetingCapture(); }

} // namespace velmo
