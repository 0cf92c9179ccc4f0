// Saving the chat's thread before a turn goes to the agent, and the one-shot
// title of a thread's first message.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"

#include "core/Log.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "agents/sessions/ThreadStore.h"
#include "persistence/ModelContext.h"

namespace velmo {

void ChatViewModel::persistActiveThread()
{
    persistThread(activeThread());
}

void ChatViewModel::persistThread(RoutineExecution* thread)
{
    if (!m_context) {
        logWarning(chat) << QStringLiteral("FAILED TO PERSIST: No ModelContext");
        return;
    }
    if (!thread)
        return;
    ChatSessions* manager = sessions();
    const QString projectPath = manager ? manager->projectPath() : QString();
    logDebug(chat) << QStringLiteral("persistence: Persisting thread for %1: %2 (%3 msgs)")
            .arg(thread->agent().id, thread->title()).arg(thread->messageCount());
    // The thread record and its new messages are saved as the session manager saves them.
    const ThreadSnapshot snapshot{thread->persistedId(), thread->title(), thread->agent().id, projectPath,
                                  thread->messages()};
    ThreadSaveReport report;
    const auto failure = ThreadStore(m_context).saveThread(snapshot, false, &report);
    const QString entry = report.created ? QStringLiteral("persistence: Created new session entry [%1]")
                                         : QStringLiteral("persistence: Updated existing session [%1]");
    logDebug(chat) << entry.arg(thread->persistedId());
    if (report.insertedMessages > 0)
        logDebug(chat) << QStringLiteral("persistence: Saved %1 new messages").arg(report.insertedMessages);
    if (failure)
        logError(chat) << QStringLiteral("persistence: CRITICAL ERROR SAVING: ") + failure->description();
    else
        logInfo(chat) << QStringLiteral("persistence: SAVE SUCCESSFUL");

    QPointer<ChatViewModel> self(this);
    QMetaObject::invokeMethod(
        this, [self, projectPath] { if (self && self->m_env) self->m_env->pruneSessions(projectPath); },
        Qt::QueuedConnection);
}

void ChatViewModel::startThreadTitleGeneration(RoutineExecution* thread, const QString& text)
{
    QPointer<ChatViewModel> self(this);
    QPointer<RoutineExecution> titled(thread);
    auto run = [](QPointer<ChatViewModel> self, QPointer<RoutineExecution> titled, ChatEnvironment* env,
                  QString text) -> QCoro::Task<> {
        const auto title = co_await env->generateThreadTitle(env->selectedProvider(), text, env->projectDirectory());
        if (self && titled && title)
            self->applyGeneratedTitle(titled, *title);
    };
    run(self, titled, m_env, text);
}

void ChatViewModel::applyGeneratedTitle(RoutineExecution* thread, const QString& title)
{
    if (!thread || thread->customTitle())
        return;
    thread->setCustomTitle(title);
    logDebug(chat) << QStringLiteral("title: generated thread title \"%1\" for %2").arg(title, thread->agent().name);
    // The titled thread itself, even when another one has become active meanwhile.
    persistThread(thread);
}

} // namespace velmo
