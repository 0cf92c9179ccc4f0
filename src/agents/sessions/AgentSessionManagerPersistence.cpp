// Saving, restoring, finalizing and stopping threads.
#include "agents/dispatch/DispatchTexts.h"
#include "agents/sessions/AgentSessionManager.h"
#include "core/Log.h"
#include "persistence/ObjectStore.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace velmo {

AgentSessionManager* AgentSessionManager::ownerOf(const RoutineExecution* thread)
{
    return thread ? qobject_cast<AgentSessionManager*>(thread->parent()) : nullptr;
}

void AgentSessionManager::saveThread(RoutineExecution* thread, bool givesATurn)
{
    if (AgentSessionManager* owner = ownerOf(thread); owner != this) {
        // Another workspace's thread is filed by its own manager, under its path.
        if (owner)
            owner->saveThread(thread, givesATurn);
        return;
    }
    if (!thread || !m_store.context())
        return;
    m_shownUnsaved.removeAll(thread);
    // Written whole now: a batched save of it has nothing left.
    m_batchedSaves.removeAll(thread);
    // A listed conversation that is still in use stays a live stored thread.
    const bool reopen = isManual(*thread) && execution(thread->id()) != nullptr;
    if (auto failure = writeThread(snapshotOf(*thread, givesATurn), reopen, false))
        logError(agent) << QStringLiteral("persistence: could not save thread %1: %2")
                .arg(thread->persistedId(), failure->description());
}

void AgentSessionManager::saveThreadInBatches(RoutineExecution* thread)
{
    if (AgentSessionManager* owner = ownerOf(thread); owner != this) {
        if (owner)
            owner->saveThreadInBatches(thread);
        return;
    }
    if (!thread || !m_store.context())
        return;
    m_shownUnsaved.removeAll(thread);
    const bool reopen = isManual(*thread) && execution(thread->id()) != nullptr;
    bool complete = true;
    if (auto failure = writeThread(snapshotOf(*thread), reopen, false, kSaveBatchRows, &complete)) {
        // The failed write is kept whole for the retry.
        m_batchedSaves.removeAll(thread);
        logError(agent) << QStringLiteral("persistence: could not save thread %1: %2")
                .arg(thread->persistedId(), failure->description());
        return;
    }
    if (complete) {
        m_batchedSaves.removeAll(thread);
        return;
    }
    if (!m_batchedSaves.contains(thread))
        m_batchedSaves.append(thread);
    m_nextBatch.start();
}

void AgentSessionManager::continueBatchedSaves()
{
    const QList<QPointer<RoutineExecution>> going = m_batchedSaves;
    for (const QPointer<RoutineExecution>& thread : going) {
        if (thread)
            saveThreadInBatches(thread);
        else
            m_batchedSaves.removeAll(thread);
    }
}

bool AgentSessionManager::keepsAsItShows(const RoutineExecution& thread) const
{
    if (!execution(thread.id()) && !m_waitsThisRun.contains(thread.persistedId()))
        return false;
    return !(isManual(thread) && holdsOnlyGreetings(thread));
}

void AgentSessionManager::noteShownChange(RoutineExecution* thread)
{
    if (!m_store.context() || !keepsAsItShows(*thread))
        return;
    if (!m_shownUnsaved.contains(thread))
        m_shownUnsaved.append(thread);
    m_shownSave.arm();
}

void AgentSessionManager::saveShownThreads()
{
    m_shownSave.cancel();
    m_nextBatch.stop();
    // A batched save still going is written whole now, with what is due.
    QList<QPointer<RoutineExecution>> due = std::exchange(m_batchedSaves, {});
    for (const QPointer<RoutineExecution>& thread : std::exchange(m_shownUnsaved, {}))
        if (!due.contains(thread))
            due.append(thread);
    for (const QPointer<RoutineExecution>& thread : due)
        if (thread && keepsAsItShows(*thread))
            saveThread(thread);
    retryUnwritten();
}

void AgentSessionManager::saveShownThreadsInBatches()
{
    m_shownSave.cancel();
    const QList<QPointer<RoutineExecution>> due = std::exchange(m_shownUnsaved, {});
    for (const QPointer<RoutineExecution>& thread : due)
        if (thread && keepsAsItShows(*thread))
            saveThreadInBatches(thread);
    retryUnwritten();
}

std::optional<StoreFailure> AgentSessionManager::writeThread(const ThreadSnapshot& snapshot, bool reopen, bool archive,
                                                            qsizetype rowLimit, bool* complete)
{
    ThreadSaveReport report;
    auto failure = m_store.saveThread(snapshot, reopen, &report, rowLimit);
    if (complete)
        *complete = report.complete;
    if (!failure && archive)
        failure = m_store.archive(snapshot.persistedId);
    ThreadSaveAlert* alert = m_saveAlert;
    if (failure) {
        m_unwritten.insert(snapshot.persistedId, UnwrittenThread{snapshot, reopen, archive});
        if (!m_unwrittenRetry.isActive())
            m_unwrittenRetry.start(kUnwrittenRetryMs);
        if (alert)
            alert->saveFailed(this, m_store.context()->store().filePath(), *failure);
        return failure;
    }
    const bool wasUnwritten = m_unwritten.remove(snapshot.persistedId) > 0;
    if (wasUnwritten && m_unwritten.isEmpty()) {
        m_unwrittenRetry.stop();
        logInfo(agent) << QStringLiteral("persistence: the unwritten threads are saved");
        if (alert)
            alert->saved(this);
    }
    return std::nullopt;
}

void AgentSessionManager::retryUnwritten()
{
    if (!m_store.context())
        return;
    const QList<QString> ids = m_unwritten.keys();
    for (const QString& id : ids) {
        const auto entry = m_unwritten.constFind(id);
        if (entry == m_unwritten.cend())
            continue;
        // A thread still shown is written as it stands now.
        RoutineExecution* live = entry->archive ? nullptr : executionByPersistedId(id);
        if (live) {
            saveThread(live);
            continue;
        }
        const UnwrittenThread kept = *entry;
        if (auto failure = writeThread(kept.snapshot, kept.reopen, kept.archive)) {
            logError(agent) << QStringLiteral("persistence: still could not save thread %1: %2")
                    .arg(id, failure->description());
            return; // the store still fails: the rest waits for the next try
        }
    }
}

ThreadSnapshot AgentSessionManager::snapshotOf(const RoutineExecution& thread, bool givesATurn) const
{
    ThreadSnapshot snapshot{thread.persistedId(), thread.title(), thread.agent().id, m_threads.filed, thread.messages()};
    // A turn under way is stored as one: a restart after the app's end tells it was cut.
    snapshot.turnOpen = givesATurn || thread.isProcessing() || thread.isBooting();
    const auto own = m_toolSessions.constFind(&thread);
    snapshot.toolSessionId = own != m_toolSessions.cend() ? own->id : QString();
    if (own != m_toolSessions.cend())
        snapshot.toolSessionProvider = rawValue(own->provider);
    snapshot.isDispatched = m_dispatchedThreads.contains(&thread);
    snapshot.edits = thread.sharedMessageEdits();
    snapshot.revision = thread.messageEdits().revision();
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
    m_shownUnsaved.removeAll(thread);
    m_batchedSaves.removeAll(thread);
    ThreadSnapshot snapshot = snapshotOf(*thread);
    snapshot.projectPath = projectPath;
    return writeThread(snapshot, false, true);
}

bool AgentSessionManager::holdsOnlyGreetings(const RoutineExecution& thread)
{
    const auto& messages = thread.messages();
    return std::all_of(messages.cbegin(), messages.cend(),
                       [](const RichMessage& message) { return message.id.startsWith(QLatin1String("greeting-")); });
}

void AgentSessionManager::fileAway(RoutineExecution* thread, const QString& projectPath)
{
    // A run is kept as it stood, also one that showed nothing yet.
    const bool unused = isManual(*thread) && holdsOnlyGreetings(*thread);
    const auto failure = unused ? m_store.remove(thread->persistedId()) : storeArchived(thread, projectPath);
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

QList<std::shared_ptr<PersistedSession>> AgentSessionManager::liveThreads() const
{
    return m_store.liveSessions({m_threads.filed});
}

bool AgentSessionManager::isIdle(const QString& persistedId) const
{
    if (const RoutineExecution* thread = executionByPersistedId(persistedId))
        if (thread->isProcessing() || thread->isBooting() || thread->holdsProcessSlot())
            return false;
    // The stored waits say who owes a report and who awaits one, also of a
    // child still queued for its slot, never listed yet.
    return !m_store.waitOf(persistedId) && m_store.waitsFor(persistedId).isEmpty();
}

void AgentSessionManager::archivePruned(const QString& persistedId)
{
    RoutineExecution* thread = executionByPersistedId(persistedId);
    if (!thread) {
        if (auto failure = m_store.archive(persistedId))
            logError(agent) << QStringLiteral("Could not archive the thread %1: %2").arg(persistedId, failure->description());
        return;
    }
    logInfo(agent) << QStringLiteral("Archiving %1's thread: more threads are open than the limit keeps").arg(thread->agent().name);
    endThread(thread, QStringLiteral("the thread was archived to keep the open threads within the limit"), Filing::archived);
}

void AgentSessionManager::noteSummary(const QString& persistedId, const QString& summary, const QString& topic)
{
    if (auto failure = m_store.setSummary(persistedId, summary, topic))
        logError(agent) << QStringLiteral("Could not store the summary of %1: %2").arg(persistedId, failure->description());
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
        // Its tool session speaks as the agent that left: the new agent starts
        // a session of its own, given the conversation.
        record->setToolSessionId(std::nullopt);
    }
    record->setIsArchived(false);
    // Restored, it owes no report any more: a wait left on it would strike later, from whoever now owns it.
    record->setWaitingCallerId(std::nullopt);
    if (!m_waitsThisRun.contains(record->id()))
        m_store.endWait(record->id());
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
    if (record->turnOpen())
        saveThread(thread);
    setActiveAgent(*owner);
    setSelectedExecutionId(thread->id());
}

void AgentSessionManager::deleteArchivedSession(const std::shared_ptr<PersistedSession>& record)
{
    if (!record || !m_store.context())
        return;
    logInfo(agent) << QStringLiteral("Deleting archived session: ") + record->id();
    forgetWaitsFor(record->id());
    m_store.remove(record->id());
}

void AgentSessionManager::forgetWaitsFor(const QString& callerId)
{
    // A caller deleted takes its children's waits with it: they run on to
    // their own answers, and nobody is told at the next start.
    if (auto failure = m_store.endWaitsFor(callerId))
        logError(agent) << QStringLiteral("Could not clear the waits of %1: %2").arg(callerId, failure->description());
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
    const bool wasSelected = m_selectedExecutionId == thread->id();
    const Agent agent = thread->agent();
    logInfo(agent) << QStringLiteral("♻️ FINALIZE: %1 [%2] reason=%3")
            .arg(thread->agent().name, thread->persistedId(), rawValue(reason));
    m_environment->retireBrowserTabs(thread->persistedId());
    if (reason == FinalizationReason::userArchived || reason == FinalizationReason::userDeleted) {
        // Archived or deleted in the sidebar, the thread ends as a closed one does.
        endThread(thread, endingText(reason),
                  reason == FinalizationReason::userDeleted ? Filing::deleted : Filing::archived);
    } else {
        // Finished, failed or without its process, the thread stays listed as a finished record.
        thread->setStatus(reason == FinalizationReason::failed ? ExecutionStatus::failed : ExecutionStatus::completed);
        // A completed one answered whoever waited for it.
        const QString ending = reason == FinalizationReason::completed ? QString() : endingText(reason);
        endThread(thread, ending, Filing::archived, ReportDelivery::now, Listing::kept);
    }
    if (wasSelected)
        setSelectedExecutionId(std::nullopt);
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
    endThread(thread, reason);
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
    // The user asked for everything to stop: a waiting caller hears at its next turn, nothing starts now.
    const QString reason = QStringLiteral("the user stopped every agent process");
    for (auto* thread : activeExecutions()) {
        if (thread->aiService())
            logInfo(agent) << QStringLiteral("🛑 stopped %1 [%2]").arg(thread->agent().name, thread->persistedId());
        if (!isManual(*thread)) {
            endThread(thread, reason, Filing::archivedIfUsed, ReportDelivery::atNextTurn);
            continue;
        }
        if (thread->aiService())
            stopThread(thread);
        thread->setHoldsProcessSlot(false);
        if (keepsAsItShows(*thread))
            saveThread(thread);
        // Also a kept thread (a redirected task) never answers what it was asked.
        m_dispatch.threadFailed(thread, reason, ReportDelivery::atNextTurn);
    }
    endQueuedWaits(reason);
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
    const QString reason = QStringLiteral("the user stopped the background processes");
    int stopped = 0;
    for (auto* thread : activeExecutions()) {
        if (isManual(*thread))
            continue;
        endThread(thread, reason, Filing::archivedIfUsed, ReportDelivery::atNextTurn);
        ++stopped;
    }
    endQueuedWaits(reason);
    logInfo(agent) << QStringLiteral("Stopped %1 background thread(s); %2 slot(s) still active")
            .arg(stopped).arg(m_gate.activeSlots());
}

void AgentSessionManager::endQueuedWaits(const QString& reason)
{
    for (RoutineExecution* thread : m_dispatch.watchedThreads())
        if (!execution(thread->id()))
            endThread(thread, reason, Filing::archivedIfUsed, ReportDelivery::atNextTurn);
}

// ---- held turns and waits ----

void AgentSessionManager::holdTurn(RoutineExecution* thread, QString text)
{
    if (!thread)
        return;
    RichMessage message = RichMessage::userMessage(text, std::nullopt);
    message.status = MessageStatus::sending; // shown and stored, on its way with the next turn
    thread->appendMessage(std::move(message));
    saveThread(thread);
}

QString AgentSessionManager::takeHeldTurns(RoutineExecution* thread, const QString& messageId)
{
    QHash<QString, QStringList>& inFlight = m_heldInFlight[thread];
    QSet<QString> taken; // on their way with another send: they go once
    for (auto send = inFlight.cbegin(); send != inFlight.cend(); ++send)
        if (send.key() != messageId)
            for (const QString& id : send.value())
                taken.insert(id);
    QString turns;
    QStringList ids;
    for (const RichMessage& message : thread->messages()) {
        if (message.role != MessageRole::user || message.status != MessageStatus::sending || taken.contains(message.id))
            continue;
        turns += message.textContent() + QStringLiteral("\n\n");
        ids << message.id;
    }
    if (ids.isEmpty())
        inFlight.remove(messageId);
    else
        inFlight.insert(messageId, ids);
    if (inFlight.isEmpty())
        m_heldInFlight.remove(thread);
    return turns;
}

void AgentSessionManager::markHeldTurnsSent(RoutineExecution* thread, const QString& messageId, bool sent)
{
    QStringList ids;
    if (auto sends = m_heldInFlight.find(thread); sends != m_heldInFlight.end()) {
        ids = sends->take(messageId);
        if (sends->isEmpty())
            m_heldInFlight.erase(sends);
    }
    // A send that did not go leaves them held: the next one takes them again.
    if (!sent || ids.isEmpty())
        return;
    // Held turns are among the newest messages: looked for from the end back,
    // until each is found.
    QSet<QString> left(ids.cbegin(), ids.cend());
    const QList<RichMessage>& all = thread->messages();
    for (qsizetype i = all.size() - 1; i >= 0 && !left.isEmpty(); --i)
        if (left.remove(all[i].id))
            thread->editMessage(i, [](RichMessage& message) { message.status = MessageStatus::completed; });
    if (auto failure = m_store.markSent(ids))
        logError(agent) << QStringLiteral("Could not mark held turns sent: ") + failure->description();
}

void AgentSessionManager::waitStarted(RoutineExecution* thread, RoutineExecution* caller)
{
    m_waitsThisRun.insert(thread->persistedId());
    if (auto failure = m_store.recordWait(thread->persistedId(), caller->persistedId(), thread->agent().name))
        logError(agent) << QStringLiteral("Could not store the wait for %1: %2").arg(thread->persistedId(), failure->description());
}

void AgentSessionManager::waitEnded(const QString& childId)
{
    m_waitsThisRun.remove(childId);
    if (auto failure = m_store.endWait(childId))
        logError(agent) << QStringLiteral("Could not clear the wait for %1: %2").arg(childId, failure->description());
}

void AgentSessionManager::keepReport(const QString& callerId, QString turn)
{
    if (RoutineExecution* caller = executionByPersistedId(callerId)) {
        holdTurn(caller, turn);
        return;
    }
    if (!m_store.session(callerId)) {
        logInfo(agent) << QStringLiteral("A report for %1 is dropped: its thread was deleted").arg(callerId);
        return;
    }
    RichMessage message = RichMessage::userMessage(turn, std::nullopt);
    message.status = MessageStatus::sending; // on its way with the caller's next turn, once it is restored
    if (auto failure = m_store.appendMessage(callerId, message))
        logError(agent) << QStringLiteral("Could not keep a report for %1: %2").arg(callerId, failure->description());
    else
        logInfo(agent) << QStringLiteral("A report is kept in the closed thread %1").arg(callerId);
}

void AgentSessionManager::reportStoredWait(const ThreadWait& wait, const QString& turn)
{
    if (wait.callerId != wait.childId)
        keepReport(wait.callerId, turn);
    m_store.endWait(wait.childId);
}

bool AgentSessionManager::ownsWait(const ThreadWait& wait) const
{
    for (const QString& id : {wait.callerId, wait.childId})
        if (const auto record = m_store.session(id))
            return record->projectPath() == m_threads.filed;
    return false;
}

void AgentSessionManager::endWaitsOf(RoutineExecution* caller, const QString& reason, Filing filing)
{
    m_dispatch.callerEnded(caller);
    const QString callerId = caller->persistedId();
    const QList<ThreadWait> waits = m_store.waitsFor(callerId);
    if (filing == Filing::deleted)
        forgetWaitsFor(callerId);
    for (const ThreadWait& wait : waits) {
        RoutineExecution* child = m_dispatch.watchedThread(wait.childId);
        // A child still waiting for its slot never starts: its caller ended first.
        if (child && !execution(child->id()))
            endThread(child, (reason.isEmpty() ? QStringLiteral("its caller's thread ended") : reason)
                                 + QStringLiteral(" before it started"));
    }
}

void AgentSessionManager::reportWaitsLeftOpen()
{
    const QString reason = QStringLiteral("the app quit before it answered");
    // Every caller hears first, in the order it gave the tasks: a child that
    // waited for another keeps that report in its archive.
    QList<RoutineExecution*> children;
    for (const ThreadWait& wait : m_store.waits()) {
        // A wait this run holds is still open, not left by a quit.
        if (m_waitsThisRun.contains(wait.childId) || !ownsWait(wait))
            continue;
        RoutineExecution* child = executionByPersistedId(wait.childId);
        if (!child)
            logInfo(agent) << QStringLiteral("%1 had not answered before the app quit").arg(wait.childId);
        reportStoredWait(wait, failedReportTurn(wait.childName, reason));
        // The user's own thread, handed a task, stays theirs.
        if (child && m_dispatchedThreads.contains(child))
            children.append(child);
    }
    for (RoutineExecution* child : children) {
        logInfo(agent) << QStringLiteral("Archiving %1's task: the app quit before it answered").arg(child->agent().name);
        endThread(child, reason, Filing::archivedIfUsed, ReportDelivery::atNextTurn);
    }
}

void AgentSessionManager::endWaitsOfClosedWorkspace()
{
    const QString reason = QStringLiteral("the workspace was closed before it answered");
    QList<RoutineExecution*> children;
    for (const ThreadWait& wait : m_store.waits()) {
        if (!ownsWait(wait))
            continue;
        // Told now, not by the dispatch: it goes with the workspace.
        m_waitsThisRun.remove(wait.childId);
        RoutineExecution* child = m_dispatch.watchedThread(wait.childId);
        if (!child)
            child = executionByPersistedId(wait.childId);
        reportStoredWait(wait, failedReportTurn(wait.childName, reason));
        if (child && m_dispatchedThreads.contains(child))
            children.append(child);
    }
    for (RoutineExecution* child : children) {
        logInfo(agent) << QStringLiteral("Archiving %1's task: the workspace was closed").arg(child->agent().name);
        endThread(child, QString(), Filing::archivedIfUsed, ReportDelivery::atNextTurn);
    }
}

QCoro::Task<> AgentSessionManager::dispatchRoutine(Routine routine)
{
    co_await m_dispatch.dispatchRoutine(routine);
}

} // namespace velmo
