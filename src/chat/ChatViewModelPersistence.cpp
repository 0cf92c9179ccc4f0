// Saving the chat's thread before a turn goes to the agent, and the one-shot
// title of a thread's first message.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"

#include "core/Log.h"
#include "agents/sessions/RoutineExecution.h"
#include "persistence/ModelContext.h"
#include "persistence/PersistedMessage.h"

namespace velmo {

namespace {

std::optional<StoreFailure> upsertSession(ModelContext& context, const RoutineExecution& thread,
                                          const QString& projectPath)
{
    auto found = context.fetchFirst<PersistedSession>(Predicate::equals(QStringLiteral("id"), thread.persistedId()));
    if (!found)
        return found.error();
    if (auto record = found.value()) {
        record->setLastActivityAt(QDateTime::currentDateTimeUtc());
        record->setTitle(thread.title());
        record->setAgentId(thread.agent().id);
        record->setProjectPath(projectPath);
        logDebug(chat) << QStringLiteral("persistence: Updated existing session [%1]").arg(thread.persistedId());
        return std::nullopt;
    }
    auto record = PersistedSession::create(thread.persistedId(), QDateTime::currentDateTimeUtc(), std::nullopt, 0,
                                           std::nullopt, std::nullopt, {}, projectPath);
    record->setTitle(thread.title());
    record->setAgentId(thread.agent().id);
    record->setIsArchived(false);
    context.insert(record);
    logDebug(chat) << QStringLiteral("persistence: Created new session entry [%1]").arg(thread.persistedId());
    return std::nullopt;
}

// Messages are written once: stored ones are never rewritten here.
std::optional<StoreFailure> insertNewMessages(ModelContext& context, const RoutineExecution& thread, int* inserted)
{
    for (const RichMessage& message : thread.messages()) {
        auto found = context.fetchFirst<PersistedMessage>(Predicate::equals(QStringLiteral("id"), message.id));
        if (!found)
            return found.error();
        if (found.value())
            continue;
        auto record = PersistedMessage::fromRichMessage(message);
        record->setSessionId(thread.persistedId());
        context.insert(record);
        ++*inserted;
    }
    return std::nullopt;
}

} // namespace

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
    int inserted = 0;
    auto failure = upsertSession(*m_context, *thread, projectPath);
    if (!failure)
        failure = insertNewMessages(*m_context, *thread, &inserted);
    if (inserted > 0)
        logDebug(chat) << QStringLiteral("persistence: Saved %1 new messages").arg(inserted);
    if (!failure)
        failure = m_context->save();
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
