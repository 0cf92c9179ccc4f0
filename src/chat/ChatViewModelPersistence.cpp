// Saving the chat's thread (through its owner) before a turn goes to the
// agent, and the one-shot title of a thread's first message.
#include "chat/ChatEnvironment.h"
#include "chat/ChatViewModel.h"

#include "core/Log.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

void ChatViewModel::persistActiveThread()
{
    persistThread(activeThread());
}

void ChatViewModel::persistThread(RoutineExecution* thread)
{
    if (!thread || !m_env)
        return;
    logDebug(chat) << QStringLiteral("persistence: Persisting thread for %1: %2 (%3 msgs)")
            .arg(thread->agent().id, thread->title()).arg(thread->messageCount());
    // The chat writes no thread itself: the thread's owner files it, and the
    // prune asks that owner too.
    m_env->saveThread(thread);
    QPointer<ChatViewModel> self(this);
    QPointer<RoutineExecution> saved(thread);
    QMetaObject::invokeMethod(
        this, [self, saved] { if (self && saved && self->m_env) self->m_env->pruneSessions(saved); },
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
