#include "agents/sessions/AgentSessionManager.h"
#include "agents/dispatch/DispatchTexts.h"

#include "core/Log.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>

namespace velmo {

namespace {

// The managers of the open workspaces: a thread one of them holds live is offered by no other.
QList<const AgentSessionManager*>& openManagers()
{
    static QList<const AgentSessionManager*> managers;
    return managers;
}

} // namespace

AgentSessionManager::AgentSessionManager(SessionEnvironment* environment, ModelContext* context,
                                         SettingsStore* settings, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_settings(settings ? settings : &SettingsStore::shared())
    , m_store(context)
    , m_gate(ProcessConcurrencyGate::kDefaultMaxConcurrent)
    , m_dispatch(*this)
{
    connect(&m_watch, &OrganizationFolderWatch::reloadRequested, this, &AgentSessionManager::reloadOrganization);
    connect(&m_shownSave, &Debounce::fired, this, &AgentSessionManager::saveShownThreadsInBatches);
    connect(&m_unwrittenRetry, &QTimer::timeout, this, &AgentSessionManager::retryUnwritten);
    m_nextBatch.setSingleShot(true);
    m_nextBatch.setInterval(0);
    connect(&m_nextBatch, &QTimer::timeout, this, &AgentSessionManager::continueBatchedSaves);
    m_saveAlert = m_environment->saveAlert();
    if (m_saveAlert)
        connect(m_saveAlert, &ThreadSaveAlert::retryRequested, this, &AgentSessionManager::saveShownThreads);
    openManagers().append(this);
}

AgentSessionManager::~AgentSessionManager()
{
    openManagers().removeOne(this);
    // What the threads showed is written before they go; what cannot be is said in the log.
    saveShownThreads();
    for (const UnwrittenThread& lost : std::as_const(m_unwritten))
        logError(agent) << QStringLiteral("persistence: thread %1 could not be saved before its workspace closed")
                .arg(lost.snapshot.persistedId);
    if (m_saveAlert)
        m_saveAlert->forget(this);
    m_watch.stop();
    for (const auto& thread : std::as_const(m_executions))
        if (thread)
            stopThread(thread);
}

void AgentSessionManager::setModelContext(ModelContext* context)
{
    if (m_store.context() == context)
        return;
    m_store.setContext(context);
    emit modelContextChanged();
}

void AgentSessionManager::setProjectDirectoryURL(const std::optional<QString>& folder)
{
    if (m_projectDirectory == folder)
        return;
    m_projectDirectory = folder;
    emit projectDirectoryURLChanged();
}

std::optional<Agent> AgentSessionManager::agent(const QString& agentId) const
{
    for (const auto& agent : m_agents)
        if (agent.id == agentId)
            return agent;
    return std::nullopt;
}

std::optional<Agent> AgentSessionManager::defaultAgent() const
{
    const auto preferred = {m_organization ? m_organization->defaultAgentId : std::nullopt, m_firstContactAgentId};
    for (const std::optional<QString>& id : preferred)
        if (auto found = id ? agent(*id) : std::nullopt)
            return found;
    for (const Agent& candidate : m_agents)
        if (!candidate.isSystem)
            return candidate;
    return std::nullopt;
}

// ---- statuses and selection ----

void AgentSessionManager::setAgentStatus(const QString& agentId, AgentStatus status)
{
    if (m_agentStatuses.contains(agentId) && m_agentStatuses.value(agentId) == status)
        return;
    m_agentStatuses.insert(agentId, status);
    emit agentStatusesChanged();
}

void AgentSessionManager::setActiveAgent(const std::optional<Agent>& agent)
{
    const bool sameId = m_activeAgent && agent && m_activeAgent->id == agent->id;
    m_activeAgent = agent;
    if (!sameId)
        emit activeAgentChanged();
}

std::optional<Agent> AgentSessionManager::shownAgent() const
{
    if (const RoutineExecution* thread = activeExecution())
        return thread->agent();
    return m_activeAgent;
}

void AgentSessionManager::setSelectedExecutionId(const std::optional<QUuid>& id)
{
    if (m_selectedExecutionId == id)
        return;
    m_selectedExecutionId = id;
    // Kept for the next start; a selection cleared (a teardown, a quit) keeps the last one.
    if (const RoutineExecution* thread = id ? execution(*id) : nullptr; thread && m_settings)
        m_settings->setValue(openThreadKey(), thread->persistedId());
    emit selectedExecutionIdChanged();
}

QString AgentSessionManager::selectedExecutionIdText() const
{
    return m_selectedExecutionId ? m_selectedExecutionId->toString(QUuid::WithoutBraces) : QString();
}

bool AgentSessionManager::isManual(const RoutineExecution& thread)
{
    return !thread.routine() && !thread.isChainSpawned();
}

RoutineExecution* AgentSessionManager::execution(const QUuid& id) const
{
    for (const auto& thread : m_executions)
        if (thread && thread->id() == id)
            return thread;
    return nullptr;
}

RoutineExecution* AgentSessionManager::executionByPersistedId(const QString& persistedId) const
{
    for (const auto& thread : m_executions)
        if (thread && thread->persistedId() == persistedId)
            return thread;
    return nullptr;
}

QStringList AgentSessionManager::threadsHeldElsewhere() const
{
    QStringList held;
    for (const AgentSessionManager* other : std::as_const(openManagers()))
        if (other != this)
            for (const RoutineExecution* thread : other->activeExecutions())
                held.append(thread->persistedId());
    return held;
}

RoutineExecution* AgentSessionManager::activeExecution() const
{
    if (m_selectedExecutionId)
        if (auto* thread = execution(*m_selectedExecutionId))
            return thread;
    if (!m_activeAgent)
        return nullptr;
    for (auto it = m_executions.crbegin(); it != m_executions.crend(); ++it)
        if (*it && (*it)->agent().id == m_activeAgent->id && isManual(**it))
            return *it;
    return nullptr;
}

RoutineExecution* AgentSessionManager::firstManualThread(const QString& agentId) const
{
    for (const auto& thread : m_executions)
        if (thread && thread->agent().id == agentId && isManual(*thread))
            return thread;
    return nullptr;
}

QList<RoutineExecution*> AgentSessionManager::activeExecutions() const
{
    QList<RoutineExecution*> threads;
    for (const auto& thread : m_executions)
        if (thread)
            threads.append(thread);
    return threads;
}

void AgentSessionManager::setActiveExecutions(const QList<RoutineExecution*>& threads)
{
    const auto before = m_executions.size();
    m_executions.clear();
    for (auto* thread : threads) {
        m_executions.append(thread);
        if (thread)
            connect(thread, &RoutineExecution::statusChanged, this, &AgentSessionManager::executionStatusChanged,
                    Qt::UniqueConnection);
    }
    if (before != m_executions.size())
        logDebug(agent) << QStringLiteral("activeExecutions: %1 → %2").arg(before).arg(m_executions.size());
    emit activeExecutionsChanged();
}

void AgentSessionManager::appendExecution(RoutineExecution* thread)
{
    if (!thread || execution(thread->id()))
        return;
    auto threads = activeExecutions();
    threads.append(thread);
    setActiveExecutions(threads);
}

void AgentSessionManager::clearActiveExecutions()
{
    setActiveExecutions({});
}

void AgentSessionManager::tearDownThreads()
{
    // A workspace closed or a quit: what its threads show is on disk first.
    saveShownThreads();
    for (RoutineExecution* execution : activeExecutions()) {
        std::shared_ptr<AIServiceProtocol> service = execution->aiService();
        execution->tearDown();
        // Stopped on a later turn so that the thread's own stream callbacks are already gone.
        if (service)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [service] { service->stop(); },
                                      Qt::QueuedConnection);
    }
    clearActiveExecutions();
    setSelectedExecutionId(std::nullopt);
}

void AgentSessionManager::removeExecution(RoutineExecution* thread)
{
    auto threads = activeExecutions();
    if (!threads.removeOne(thread))
        return;
    setActiveExecutions(threads);
    m_activity.remove(thread);
    thread->deleteLater();
}

RoutineExecution* AgentSessionManager::newThread(const Agent& agent, const std::optional<Routine>& routine,
                                                 const std::optional<QString>& persistedId)
{
    auto* thread = new RoutineExecution(routine, agent, persistedId, this);
    connect(thread, &QObject::destroyed, this, [this, thread] {
        m_activity.remove(thread);
        m_dispatchedThreads.remove(thread);
        m_heldInFlight.remove(thread);
        m_toolSessions.remove(thread);
    });
    // The agent's status follows every turn, also those the chat sends itself.
    connect(thread, &RoutineExecution::isProcessingChanged, this, [this, thread] { refreshAgentStatus(thread->agent().id); });
    connect(thread, &RoutineExecution::aiServiceChanged, this,
            [this, thread] { refreshAgentStatus(thread->agent().id, !thread->isBooted()); });
    // What the user sees of a thread is on disk a moment later.
    connect(thread, &RoutineExecution::messagesChanged, this, [this, thread] { noteShownChange(thread); });
    connect(thread, &RoutineExecution::titleChanged, this, [this, thread] { noteShownChange(thread); });
    // Whether a turn is under way shows too, and is kept as it shows.
    connect(thread, &RoutineExecution::isProcessingChanged, this, [this, thread] { noteShownChange(thread); });
    connect(thread, &RoutineExecution::isBootingChanged, this, [this, thread] { noteShownChange(thread); });
    return thread;
}

// ---- standby threads and navigation ----

QCoro::Task<> AgentSessionManager::createStandbySession(Agent agent, bool forceNew, bool focus)
{
    if (!forceNew) {
        if (auto* existing = firstManualThread(agent.id)) {
            logInfo(agent) << QStringLiteral("Switching to existing standby/active session for ") + agent.name;
            if (focus) {
                setActiveAgent(agent);
                setSelectedExecutionId(existing->id());
            }
            co_return;
        }
    }
    logInfo(agent) << QStringLiteral("Creating standby brain for: ") + agent.name
            + (focus ? QString() : QStringLiteral(" (background — no focus)"));
    auto* thread = newThread(agent, std::nullopt, std::nullopt);
    RichMessage greeting = RichMessage::make(
        agent.greeting && !agent.greeting->isEmpty()
            ? *agent.greeting
            : QStringLiteral("Hello, I am **%1**. How can I help you today?").arg(agent.name),
        MessageRole::assistant, std::nullopt);
    greeting.id = QStringLiteral("greeting-") + thread->persistedId();
    thread->appendMessage(greeting);
    appendExecution(thread);
    setAgentStatus(agent.id, AgentStatus::active);
    if (focus) {
        setActiveAgent(agent);
        setSelectedExecutionId(thread->id());
    }
    co_return;
}

void AgentSessionManager::openNewThread(const Agent& agent)
{
    // With focus: the agent becomes the active one with its thread, so that
    // nothing reading either (the phone's sync, a fall-back once the thread
    // closes) names the agent that was active before.
    createStandbySession(agent, true, true);
}

void AgentSessionManager::activateAgent(const QString& numberKey, bool newThread)
{
    const auto agentId = m_numberBindings.value(numberKey);
    if (agentId.isEmpty())
        return;
    if (const auto found = agent(agentId))
        createStandbySession(*found, newThread, true);
}

void AgentSessionManager::cycleRecentThread(bool backward)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<RoutineExecution*> recent;
    for (auto* thread : activeExecutions())
        if (isManual(*thread) && thread->lastInteractionAt().secsTo(now) < kRecentThreadWindowSeconds)
            recent.append(thread);
    if (recent.isEmpty())
        return;
    std::stable_sort(recent.begin(), recent.end(), [](auto* a, auto* b) {
        return a->lastInteractionAt() > b->lastInteractionAt();
    });
    qsizetype index = -1;
    for (qsizetype i = 0; i < recent.size(); ++i)
        if (m_selectedExecutionId && recent[i]->id() == *m_selectedExecutionId)
            index = i;
    const qsizetype n = recent.size();
    qsizetype next;
    if (index < 0)
        next = backward ? n - 1 : 0;
    else
        next = backward ? (index - 1 + n) % n : (index + 1) % n;
    setActiveAgent(recent[next]->agent());
    setSelectedExecutionId(recent[next]->id());
}

void AgentSessionManager::closeSelectedThread()
{
    if (!m_selectedExecutionId)
        return;
    auto* thread = execution(*m_selectedExecutionId);
    if (!thread)
        return;
    const Agent agent = thread->agent();
    // A closed conversation stays findable among the archived chats and never comes back live.
    endThread(thread, QStringLiteral("the user closed the thread"));
    moveChatOff(thread, agent);
}

void AgentSessionManager::endThread(RoutineExecution* thread, const QString& reason, Filing filing,
                                    ReportDelivery delivery, Listing listing)
{
    stopThread(thread);
    // As a child: whoever waits for it hears why it ended, through this run's
    // dispatch, or from the stored wait an earlier run left.
    if (!reason.isEmpty()) {
        if (m_waitsThisRun.contains(thread->persistedId()))
            m_dispatch.threadFailed(thread, reason, delivery);
        else if (const std::optional<ThreadWait> wait = m_store.waitOf(thread->persistedId()))
            reportStoredWait(*wait, failedReportTurn(wait->childName, reason));
    }
    // Filed whole or removed now: a batched save of it stops.
    m_batchedSaves.removeAll(thread);
    std::optional<StoreFailure> failure;
    if (filing == Filing::deleted)
        failure = m_store.remove(thread->persistedId());
    else if (filing == Filing::archived)
        failure = storeArchived(thread);
    else
        fileAway(thread, m_threads.filed);
    if (failure)
        logError(agent) << QStringLiteral("Could not file the thread %1: %2").arg(thread->persistedId(), failure->description());
    if (listing == Listing::kept && execution(thread->id()))
        return;
    endWaitsOf(thread, reason, filing);
    if (execution(thread->id()))
        removeExecution(thread);
    else
        discardThread(thread);
}

void AgentSessionManager::reportStopped(RoutineExecution* thread)
{
    // What the stopped turn showed, with the notice of the stop, is on disk at once.
    if (keepsAsItShows(*thread))
        saveThread(thread);
    m_dispatch.threadFailed(thread, QStringLiteral("the user stopped the thread"));
}

void AgentSessionManager::moveChatOff(const RoutineExecution* leaving, const Agent& agent)
{
    for (const auto& thread : m_executions) {
        if (!thread || thread == leaving || thread->agent().id != agent.id || !isManual(*thread))
            continue;
        if (thread->status() == ExecutionStatus::completed || thread->status() == ExecutionStatus::failed)
            continue;
        setActiveAgent(agent);
        setSelectedExecutionId(thread->id());
        return;
    }
    createStandbySession(agent, true, true);
}

QCoro::Task<> AgentSessionManager::clearCurrentSession()
{
    auto* thread = activeExecution();
    if (!thread)
        co_return;
    Agent agent = thread->agent();
    logInfo(agent) << QStringLiteral("Clearing current session for %1 (%2)").arg(agent.name, thread->persistedId());
    // A dispatched thread's tool session is its own: the agent's stays.
    if (!m_dispatchedThreads.contains(thread)) {
        agent.sessionId.reset();
        replaceAgentEverywhere(agent);
        if (auto failure = m_store.forgetAgentSession(agent.id, rawValue(m_environment->selectedProvider()), m_threads.filed))
            logError(agent) << QStringLiteral("Could not forget the agent session: ") + failure->description();
    }
    // The cleared conversation stays findable among the archived chats and never comes back live.
    endThread(thread, QStringLiteral("the user cleared the thread"));
    co_await createStandbySession(agent, true, true);
}

// ---- number bindings and first contact ----

QString AgentSessionManager::agentNumberBindingsKey() const
{
    return m_projectPath.isEmpty() ? QStringLiteral("agentNumberBindings")
                                   : SettingsStore::projectKey(QStringLiteral("agentNumberBindings"), m_projectPath);
}

QString AgentSessionManager::openThreadKey() const
{
    return m_projectPath.isEmpty() ? QStringLiteral("openThreadId")
                                   : SettingsStore::projectKey(QStringLiteral("openThreadId"), m_projectPath);
}

RoutineExecution* AgentSessionManager::threadLeftOpen() const
{
    const QString persistedId = m_settings ? m_settings->stringValue(openThreadKey()) : QString();
    return persistedId.isEmpty() ? nullptr : executionByPersistedId(persistedId);
}

bool AgentSessionManager::reopenThreadLeftOpen()
{
    RoutineExecution* thread = threadLeftOpen();
    if (!thread || !agent(thread->agent().id))
        return false;
    setActiveAgent(thread->agent());
    setSelectedExecutionId(thread->id());
    return true;
}

QString AgentSessionManager::firstContactAgentIdKey() const
{
    return m_projectPath.isEmpty() ? QStringLiteral("firstContactAgentId")
                                   : SettingsStore::projectKey(QStringLiteral("firstContactAgentId"), m_projectPath);
}

void AgentSessionManager::writeBindings()
{
    QVariantMap map;
    for (auto it = m_numberBindings.cbegin(); it != m_numberBindings.cend(); ++it)
        map.insert(it.key(), it.value());
    m_settings->setValue(agentNumberBindingsKey(), map);
}

void AgentSessionManager::setAgentNumberBinding(const QString& numberKey, const QString& agentId)
{
    for (auto it = m_numberBindings.begin(); it != m_numberBindings.end();)
        it = it.value() == agentId ? m_numberBindings.erase(it) : std::next(it);
    m_numberBindings.insert(numberKey, agentId);
    emit agentNumberBindingsChanged();
    writeBindings();
}

void AgentSessionManager::removeAgentNumberBinding(const QString& agentId)
{
    for (auto it = m_numberBindings.begin(); it != m_numberBindings.end();)
        it = it.value() == agentId ? m_numberBindings.erase(it) : std::next(it);
    emit agentNumberBindingsChanged();
    writeBindings();
}

void AgentSessionManager::setFirstContactAgentId(const std::optional<QString>& agentId)
{
    if (m_firstContactAgentId == agentId)
        return;
    m_firstContactAgentId = agentId;
    emit firstContactAgentIdChanged();
}

void AgentSessionManager::clearFirstContactAgentId()
{
    setFirstContactAgentId(std::nullopt);
    m_settings->remove(firstContactAgentIdKey());
}

void AgentSessionManager::loadNumberBindings()
{
    m_numberBindings.clear();
    const QVariantMap stored = m_settings->mapValue(agentNumberBindingsKey());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (it.value().typeId() == QMetaType::QString)
            m_numberBindings.insert(it.key(), it.value().toString());
    if (m_numberBindings.isEmpty() && m_organization && m_organization->defaultHotkeys) {
        for (auto it = m_organization->defaultHotkeys->cbegin(); it != m_organization->defaultHotkeys->cend(); ++it)
            if (agent(it.value()))
                m_numberBindings.insert(it.key(), it.value());
        if (!m_numberBindings.isEmpty())
            writeBindings();
    }
    emit agentNumberBindingsChanged();
    const QString firstContact = m_settings->stringValue(firstContactAgentIdKey());
    setFirstContactAgentId(firstContact.isEmpty() ? std::nullopt : std::optional(firstContact));
}

} // namespace velmo
