// The meeting-listen request bar and the meeting-mode bar of the chat panel.
#include "chat/ChatPanelController.h"

#include "chat/ChatEnvironment.h"
#include "chat/ChatViewModel.h"
#include "chat/ChatSessions.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "core/Log.h"

namespace velmo {

bool ChatPanelController::meetingListenPending() const
{
    const RoutineExecution* thread = activeThread();
    return thread && thread->meetingListenPending();
}

bool ChatPanelController::isMeetingMode() const
{
    const RoutineExecution* thread = activeThread();
    return thread && thread->isMeetingMode();
}

bool ChatPanelController::isRecordingRoomAudio() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    return isMeetingMode() && env && env->roomCaptureActive();
}

QString ChatPanelController::voiceCaptureText() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    return env ? env->voiceCaptureText() : QString();
}

bool ChatPanelController::isMeetingWaiting() const
{
    const RoutineExecution* thread = activeThread();
    return thread && thread->isProcessing();
}

QString ChatPanelController::meetingRequestDetail() const
{
    const RoutineExecution* thread = activeThread();
    if (!thread)
        return {};
    if (thread->isProcessing())
        return QStringLiteral("Waiting for agent to finish...");
    if (thread->meetingListenTopic())
        return QStringLiteral("Topic: ") + *thread->meetingListenTopic();
    return QStringLiteral("Mic & system audio will be captured");
}

QString ChatPanelController::segmentText(int userSegments, int roomSegments)
{
    const int total = userSegments + roomSegments;
    if (total < 1)
        return {};
    return QString::number(total) + (total == 1 ? QStringLiteral(" segment") : QStringLiteral(" segments"));
}

QString ChatPanelController::meetingSegmentText() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!env)
        return {};
    const auto [user, room] = env->meetingSegmentCounts();
    return segmentText(user, room);
}

void ChatPanelController::declineMeetingListen()
{
    RoutineExecution* thread = activeThread();
    if (!thread)
        return;
    thread->setMeetingListenPending(false);
    thread->setMeetingListenTopic(std::nullopt);
    refresh();
}

void ChatPanelController::startListening()
{
    QCoro::connect(startListeningTask(), this, [] {});
}

void ChatPanelController::stopListening()
{
    QCoro::connect(stopListeningTask(), this, [] {});
}

QCoro::Task<> ChatPanelController::startListeningTask()
{
    QPointer<ChatPanelController> self(this);
    QPointer<RoutineExecution> thread = activeThread();
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!thread || !env || !thread->meetingListenPending())
        co_return;
    m_meetingNotice.clear();
    m_listeningThread = thread;
    const std::optional<QString> error = co_await env->startMeetingCapture(thread);
    if (!self)
        co_return;
    if (error) {
        // The request stays, so the user can start again once capture works.
        logError(chat) << QStringLiteral("Failed to start: ") + *error;
        m_meetingNotice = *error;
        if (m_listeningThread == thread)
            m_listeningThread = nullptr;
    }
    refresh();
}

QCoro::Task<> ChatPanelController::stopListeningTask()
{
    QPointer<ChatPanelController> self(this);
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!env)
        co_return;
    // The thread that asked for listening, not whichever thread is active by now.
    QPointer<RoutineExecution> thread = m_listeningThread ? m_listeningThread.data() : activeThread();
    co_await env->stopMeetingCapture();
    if (!self)
        co_return;
    // Counted after the stop: the words pending at the stop are its last segment.
    const auto [user, room] = env->meetingSegmentCounts();
    m_listeningThread = nullptr;
    m_meetingNotice.clear();
    if (thread && thread->isMeetingMode()) {
        thread->setIsMeetingMode(false);
        const QString summary = QStringLiteral("[SYSTEM]: Meeting capture stopped. %1 user segments, %2 room segments captured.")
                                    .arg(user)
                                    .arg(room);
        // Sent as every turn is: stored in the thread, then sent by naming it.
        ThreadTurn turn;
        turn.message = RichMessage::make(summary, MessageRole::system, thread->agent().sessionId);
        turn.text = summary;
        ChatSessions* sessions = env->sessions();
        if (!sessions) {
            thread->appendMessage(turn.message);
        } else {
            const std::optional<TurnFailure> failure = co_await sessions->sendTurn(thread, std::move(turn));
            if (failure)
                logError(chat) << QStringLiteral("Failed to send the meeting summary: ") + failure->text;
        }
    }
    if (self)
        self->refresh();
}

} // namespace velmo
