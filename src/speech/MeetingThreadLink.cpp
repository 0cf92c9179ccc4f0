#include "speech/MeetingThreadLink.h"

#include "agents/sessions/thread/RoutineExecution.h"
#include "core/Log.h"
#include "speech/TranscriptSpeaker.h"

namespace velmo {

MeetingThreadLink::MeetingThreadLink(MeetingCaptureService& service, std::function<QString()> locale,
    TurnPort sendTurn, QObject* parent)
    : QObject(parent), m_service(&service), m_locale(std::move(locale)), m_sendTurn(std::move(sendTurn))
{
}

QCoro::Task<std::optional<QString>> MeetingThreadLink::startMeetingCapture(RoutineExecution* thread)
{
    if (!thread || !thread->meetingListenPending() || !m_service)
        co_return std::nullopt;
    QPointer<MeetingThreadLink> self(this);
    QPointer<RoutineExecution> target(thread);
    thread->setMeetingListenPending(false);
    thread->setIsMeetingMode(true);
    m_thread = thread;
    disconnect(m_threadGone);
    m_threadGone = connect(thread, &QObject::destroyed, this, [this] { QCoro::connect(stopMeetingCapture(), this, [] {}); });
    m_service->onSegment = [this, target](const QString& label, const QString& text) { deliver(target, label, text); };
    const QString locale = m_locale ? m_locale() : QStringLiteral("en");
    const std::optional<CaptureError> error = co_await m_service->startCapture(locale);
    if (!self)
        co_return std::nullopt;
    if (!error)
        co_return std::nullopt;
    const QString text = error->description();
    logError(speech) << QStringLiteral("Failed to start: ") + text;
    if (target) {
        // The request stays: its bar shows the failure and can start again.
        target->setIsMeetingMode(false);
        target->setMeetingListenPending(true);
    }
    m_service->onSegment = nullptr;
    disconnect(m_threadGone);
    m_thread = nullptr;
    co_return text;
}

void MeetingThreadLink::deliver(QPointer<RoutineExecution> thread, const QString& label, const QString& text)
{
    if (!thread)
        return;
    const QString line = transcriptLine(label, text);
    ThreadTurn turn;
    turn.message = RichMessage::make(line, MessageRole::user, std::nullopt);
    turn.message.isAudioMessage = true;
    turn.text = line;
    if (m_sendTurn)
        m_sendTurn(thread.data(), std::move(turn));
    else
        thread->appendMessage(std::move(turn.message));
}

QCoro::Task<> MeetingThreadLink::stopMeetingCapture()
{
    disconnect(m_threadGone);
    m_thread = nullptr;
    if (!m_service)
        co_return;
    // A capture still starting is stopped too, or it would go on unasked.
    co_await m_service->stopCapture();
    if (m_service)
        m_service->onSegment = nullptr;
}

} // namespace velmo
