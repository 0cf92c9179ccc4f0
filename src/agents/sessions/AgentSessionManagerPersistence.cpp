// Saving, restoring, finalizing and stopping threads.
#include "agents/sessions/AgentSessionManager.h"
#include "core/Log.h"

#include <algorithm>

namespace velmo {

void AgentSessionManager::saveThread(RoutineExecution* thread)
{
    if (!thread || !m_store.context())
        return;
    // A listed conversation that is still in use stays a live stored thread.
    const bool reopen = isManual(*thread) && execution(thread->id()) != nullptr;
    if (auto failure = m_store.saveThread(snapshotOf(*thread), reopen))
        logError(agent) << QStringLiteral("persistence: could not save thread %1: %2")
                .arg(thread->persistedId(), failure->description());
}

ThreadSnapshot AgentSessionManager::snapshotOf(const RoutineExecution& thread) const
{
    ThreadSnapshot snapshot{thread.persistedId(), thread.title(), thread.agent().id, m_threads.filed, thread.messages()};
    if (const auto own = m_dispatchedThreads.constFind(&thread); own != m_dispatchedThreads.cend())
        snapshot.toolSessionId = *own;
    return snapshot;
}

std::optional<StoreFailure> AgentSessionManager::storeArchived(RoutineExecution* thread)
{
    return storeArchived(thread, m_threads.filed);
}

std::optional<StoreFailure> AgentSessionManager::storeArchived(RoutineExecution* thread, const QString& projectPath)
{
    if (!m_store.context())
        return std::nullopt;
    // A thread never stored is stored first, so that it can be archived.
    ThreadSnapshot snapshot = snapshotOf(*thread);
    snapshot.projectPath = projectPath;
    auto failure = m_store.saveThread(snapshot);
    if (!failure)
        failure = m_store.archive(thread->persistedId());
    return failure;
}

bool AgentSessionManager::holdsOnlyGreetings(const RoutineExecution& thread)
{
    const auto& messages = thread.messages();
    return std::all_of(messages.cbegin(), messages.cend(),
                       [](const RichMessage& message) { return message.id.startsWith(QLatin1String("greeting-")); });
}

void AgentSessionManager::fileAway(RoutineExecution* thread, const QString& projectPath)
{
    const auto failure = holdsOnlyGreetings(*thread) ? m_store.remove(thread->persistedId())
                                                     : storeArchived(thread, projectPath);
    if (failure)
        logError(agent) << QStringLiteral("Could not archive the thread %1: %2")
                .arg(thread->persistedId(), failure->description());
}

void AgentSessionManager::archiveDefaultConversations(const ThreadPaths& next)
{
    if (!m_isDefaultOrganization)
        return;
    const QString projectPath = m_threads.keptOnMoveTo(next);
    for (auto* thread : activeExecutions()) {
        if (!isManual(*thread))
            continue;
        logInfo(agent) << QStringLiteral("Archiving %1's thread: the workspace moves to a project").arg(thread->agent().name);
        // Stopped first, so that the archived copy holds all a running turn showed.
        stopThread(thread);
        fileAway(thread, projectPath);
    }
}

QList<std::shared_ptr<PersistedSession>> AgentSessionManager::fetchArchivedSessions(const std::optional<QString>& searchText,
                                                                                    int limit) const
{
    Predicate offered = m_threads.offered();
    if (const QStringList held = threadsHeldElsewhere(); !held.isEmpty()) {
        QVariantList ids;
        for (const QString& id : held)
            ids.append(id);
        offered = offered && !Predicate::in(QStringLiteral("id"), ids);
    }
    return m_store.sessionsMatching(offered, searchText, limit);
}

bool AgentSessionManager::offers(const PersistedSession& record) const
{
    return m_threads.offers(record.projectPath(), record.isArchived()) && !threadsHeldElsewhere().contains(record.id());
}

void AgentSessionManager::restoreArchivedSession(const std::shared_ptr<PersistedSession>& record)
{
    if (!record || !m_store.context())
        return;
    logInfo(agent) << QStringLiteral("Restoring archived session: ") + record->id();
    auto* live = executionByPersistedId(record->id());
    if (!live && !offers(*record)) {
        // Another workspace's thread, or one it took meanwhile: it stays where it is.
        logInfo(agent) << QStringLiteral("Not restoring %1: it belongs to another workspace").arg(record->id());
        return;
    }
    std::optional<Agent> owner = live ? std::optional(live->agent()) : agent(record->agentId().value_or(QString()));
    if (!owner) {
        // Un-archived under an agent the organization lacks, the chat would be
        // listed nowhere; the default agent takes it, also for later starts.
        owner = defaultAgent();
        if (!owner)
            return;
        logInfo(agent) << QStringLiteral("%1 goes to %2: its agent is not in the organization").arg(record->id(), owner->name);
        record->setAgentId(owner->id);
    }
    record->setIsArchived(false);
    // Back in use, it is stored where this workspace stores its threads.
    record->setProjectPath(m_threads.filed);
    if (auto failure = m_store.context()->save())
        logError(agent) << QStringLiteral("persistence: could not restore %1: %2").arg(record->id(), failure->description());
    if (live) {
        setActiveAgent(live->agent());
        setSelectedExecutionId(live->id());
        return;
    }
    auto* thread = buildStoredThread(*owner, record);
    appendExecution(thread);
    setActiveAgent(*owner);
    setSelectedExecutionId(thread->id());
}

void AgentSessionManager::deleteArchivedSession(const std::shared_ptr<PersistedSession>& record)
{
    if (!record || !m_store.context())
        return;
    logInfo(agent) << QStringLiteral("Deleting archived session: ") + record->id();
    m_store.remove(record->id());
}

void AgentSessionManager::stopThread(RoutineExecution* thread)
{
    releaseSlot(thread);
    auto service = thread->aiService();
    thread->tearDown();
    if (service)
        service->stop();
    thread->setIsBooting(false);
    setProcessing(thread, false);
    setCurrentStep(thread, ProcessingStep::idle());
}

void AgentSessionManager::finalizeExecution(RoutineExecution* thread, FinalizationReason reason)
{
    if (!thread)
        return;
    QPointer<RoutineExecution> guarded(thread);
    const bool wasChatThread = activeExecution() == thread;
    const Agent agent = thread->agent();
    logInfo(agent) << QStringLiteral("♻️ FINALIZE: %1 [%2] reason=%3")
            .arg(thread->agent().name, thread->persistedId(), rawValue(reason));
    m_environment->retireBrowserTabs(thread->persistedId());
    stopThread(thread);
    thread->setStatus(reason == FinalizationReason::failed ? ExecutionStatus::failed : ExecutionStatus::completed);

    if (reason == FinalizationReason::userDeleted) {
        if (auto failure = m_store.remove(thread->persistedId()))
            logError(agent) << QStringLiteral("♻️ FINALIZE: disk delete failed: ") + failure->description();
    } else if (auto failure = storeArchived(thread)) {
        logError(agent) << QStringLiteral("♻️ FINALIZE: disk archive failed: ") + failure->description();
    }
    if (m_selectedExecutionId == thread->id())
        setSelectedExecutionId(std::nullopt);
    if (reason != FinalizationReason::completed)
        m_dispatch.threadFailed(thread, rawValue(reason));
    if (guarded && (reason == FinalizationReason::userArchived || reason == FinalizationReason::userDeleted))
        removeExecution(guarded);
    // A finished thread no longer reports to the chat: the chat moves on.
    if (wasChatThread)
        moveChatOff(guarded, agent);
}

void AgentSessionManager::completeThread(RoutineExecution* thread)
{
    finalizeExecution(thread, FinalizationReason::completed);
}

void AgentSessionManager::failThread(RoutineExecution* thread, const QString& reason)
{
    if (!thread)
        return;
    thread->fail(reason);
    m_dispatch.threadFailed(thread, reason);
    if (execution(thread->id())) {
        finalizeExecution(thread, FinalizationReason::failed);
        return;
    }
    // Never listed, its task is still findable among the archived chats.
    fileAway(thread, m_threads.filed);
    discardThread(thread);
}

void AgentSessionManager::discardThread(RoutineExecution* thread)
{
    if (!thread || execution(thread->id()))
        return;
    stopThread(thread);
    m_activity.remove(thread);
    thread->deleteLater();
}

void AgentSessionManager::stopAllAIProcesses()
{
    logInfo(agent) << QStringLiteral("🛑 STOPPING ALL AI PROCESSES (manual + background)");
    // Queued boots are refused first, so that no slot freed below starts one.
    m_gate.reset();
    QList<RoutineExecution*> keep;
    for (auto* thread : activeExecutions()) {
        if (thread->aiService()) {
            stopThread(thread);
            logInfo(agent) << QStringLiteral("🛑 stopped %1 [%2]").arg(thread->agent().name, thread->persistedId());
        }
        thread->setHoldsProcessSlot(false);
        // Also a kept thread (a redirected task) never answers what it was asked.
        m_dispatch.threadFailed(thread, QStringLiteral("stopped"));
        if (isManual(*thread))
            keep.append(thread);
    }
    for (auto* thread : activeExecutions())
        if (!keep.contains(thread))
            removeExecution(thread);
}

void AgentSessionManager::resetProcessGate()
{
    m_gate.reset();
}

void AgentSessionManager::stopBackgroundProcesses()
{
    logInfo(agent) << QStringLiteral("🛑 STOPPING ALL BACKGROUND PROCESSES");
    // Queued boots are refused first, so that no slot freed below starts one.
    m_gate.cancelQueued();
    int stopped = 0;
    for (auto* thread : activeExecutions()) {
        if (isManual(*thread))
            continue;
        stopThread(thread);
        m_dispatch.threadFailed(thread, QStringLiteral("stopped"));
        removeExecution(thread);
        ++stopped;
    }
    logInfo(agent) << QStringLiteral("Stopped %1 background thread(s); %2 slot(s) still active")
            .arg(stopped).arg(m_gate.activeSlots());
}

QCoro::Task<> AgentSessionManager::dispatchRoutine(Routine routine)
{
    co_await m_dispatch.dispatchRoutine(routine);
}

} // namespace velmo
