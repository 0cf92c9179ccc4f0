// The chat's view of meeting capture and dictation.
#include "app/environment/AppChatEnvironment.h"

#include "app/environment/AppEnvironment.h"
#include "app/environment/AppSpeech.h"

namespace velmo {

QCoro::Task<std::optional<QString>> AppChatEnvironment::startMeetingCapture(RoutineExecution* thread)
{
    if (!m_environment)
        co_return QStringLiteral("Meeting capture is not available");
    co_return co_await m_environment->startMeetingCapture(thread);
}

QCoro::Task<> AppChatEnvironment::stopMeetingCapture()
{
    if (m_environment)
        co_await m_environment->stopMeetingCapture();
}

std::pair<int, int> AppChatEnvironment::meetingSegmentCounts() const
{
    if (!m_environment)
        return {0, 0};
    MeetingCaptureService& meeting = m_environment->speech()->meeting();
    return {meeting.userSegmentCount(), meeting.roomSegmentCount()};
}

bool AppChatEnvironment::roomCaptureActive() const
{
    return m_environment && m_environment->speech()->meeting().roomCaptureActive();
}

bool AppChatEnvironment::isVoiceCaptureActive() const
{
    return m_environment && m_environment->speech()->dictation().isActive();
}

QString AppChatEnvironment::voiceCaptureText() const
{
    return m_environment ? m_environment->speech()->dictation().volatileText() : QString();
}

QString AppChatEnvironment::voiceCaptureFailure() const
{
    if (!m_environment)
        return {};
    const SpeechCaptureService& dictation = m_environment->speech()->dictation();
    return dictation.state() == SpeechCaptureService::State::error ? dictation.errorMessage() : QString();
}

void AppChatEnvironment::cancelVoiceCapture()
{
    if (m_environment)
        m_environment->speech()->dictation().cancelCapture();
}

void AppChatEnvironment::observeVoiceState(QObject* receiver, std::function<void()> changed)
{
    if (!m_environment)
        return;
    AppSpeech& speech = *m_environment->speech();
    connect(&speech.meeting(), &MeetingCaptureService::stateChanged, receiver, changed);
    connect(&speech.dictation(), &SpeechCaptureService::stateChanged, receiver, changed);
    connect(&speech.dictation(), &SpeechCaptureService::volatileTextChanged, receiver, changed);
}

} // namespace velmo
