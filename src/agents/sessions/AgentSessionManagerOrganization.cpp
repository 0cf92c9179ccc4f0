// Loading, reloading and watching the organization; restoring its threads.
#include "agents/dispatch/RouteResolver.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/RoutineDiagnosticsReport.h"
#include "core/Log.h"
#include "organization/FolderIdentity.h"
#include "organization/TemplateParserService.h"

namespace velmo {

QList<Agent> AgentSessionManager::allAgents(const Template& organization) const
{
    return RouteResolver::allAgents(organization);
}

void AgentSessionManager::applyOrganization(const Template& organization, bool keepStatuses)
{
    // Parsing leaves session ids absent: known agents keep theirs.
    QHash<QString, std::optional<QString>> sessionIds;
    for (const auto& agent : std::as_const(m_agents))
        sessionIds.insert(agent.id, agent.sessionId);

    m_organization = organization;
    m_agents = allAgents(organization);
    m_systemAgents = organization.systemAgents;
    for (auto& agent : m_agents)
        if (!agent.sessionId)
            agent.sessionId = sessionIds.value(agent.id);
    for (auto& agent : m_systemAgents)
        if (!agent.sessionId)
            agent.sessionId = sessionIds.value(agent.id);

    QHash<QString, AgentStatus> statuses;
    for (const auto& agent : std::as_const(m_agents))
        statuses.insert(agent.id, keepStatuses ? m_agentStatuses.value(agent.id, AgentStatus::idle) : AgentStatus::idle);
    m_agentStatuses = statuses;

    for (const auto& agent : std::as_const(m_agents))
        replaceAgentEverywhere(agent);
    emit organizationChanged();
    emit agentsChanged();
    emit agentStatusesChanged();
}

void AgentSessionManager::replaceAgentEverywhere(const Agent& agent)
{
    for (auto& known : m_agents)
        if (known.id == agent.id)
            known = agent;
    for (auto& known : m_systemAgents)
        if (known.id == agent.id)
            known = agent;
    if (m_activeAgent && m_activeAgent->id == agent.id)
        m_activeAgent = agent;
    for (auto* thread : activeExecutions())
        if (thread->agent().id == agent.id)
            thread->setAgent(agent);
}

void AgentSessionManager::lintOrganization()
{
    m_routineDiagnostics = m_organization ? RoutineDiagnostic::lint(*m_organization, m_organizationFolder)
                                          : QList<RoutineDiagnostic>{};
    emit routineDiagnosticsChanged();
    RoutineDiagnosticsReport::update(m_routineDiagnostics, m_projectDirectory.value_or(QString()));
}

void AgentSessionManager::loadOrganization(const QString& organizationFolder)
{
    stopFileWatcher();
    auto parsed = TemplateParserService::parseOrganization(organizationFolder);
    if (!parsed) {
        logError(agent) << QStringLiteral("Failed to load organization: ") + describe(parsed.error());
        return;
    }
    m_organizationFolder = organizationFolder;
    if (m_projectPath != organizationFolder) {
        m_projectPath = organizationFolder;
        emit projectPathChanged();
    }
    m_isDefaultOrganization = false;
    applyOrganization(parsed.value(), false);
    lintOrganization();
    if (m_agents.isEmpty()) {
        // Not run: the workspace opens the default organization, which owns the folder's threads.
        m_threads = ThreadPaths::of(m_projectDirectory, organizationFolder);
        return;
    }
    openThreads(ThreadPaths::of(m_projectDirectory, organizationFolder));
    restoreAgentSessions();
    restoreThreads();
    reportWaitsLeftOpen();
    loadNumberBindings();
    selectInitialAgent();
    m_watch.start(organizationFolder);
}

void AgentSessionManager::reloadOrganization()
{
    if (m_organizationFolder.isEmpty())
        return;
    auto parsed = TemplateParserService::parseOrganization(m_organizationFolder);
    if (!parsed) {
        logError(agent) << QStringLiteral("Failed to reload organization: ") + describe(parsed.error());
        return;
    }
    applyOrganization(parsed.value(), true);
    // Threads of agents that left the files end now, as they would at the next start.
    dropThreadsOfMissingAgents();
    if (!m_activeAgent)
        selectInitialAgent();
    lintOrganization();
    qsizetype routines = 0;
    for (const auto& department : m_organization->departments)
        routines += department.routines.size();
    logInfo(agent) << QStringLiteral("Organization reloaded: %1 agents, %2 routines").arg(m_agents.size()).arg(routines);
}

void AgentSessionManager::stopFileWatcher()
{
    m_watch.stop();
}

void AgentSessionManager::restoreAgentSessions()
{
    const auto ids = m_store.agentSessionIds(rawValue(m_environment->selectedProvider()), m_threads.filed);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (auto found = agent(it.key())) {
            found->sessionId = it.value();
            replaceAgentEverywhere(*found);
        }
    }
}

QString AgentSessionManager::cutTurnText()
{
    return QStringLiteral("Velmo ended before this turn finished: what shows above is all that came of it. "
                          "Send a message to continue.");
}

RoutineExecution* AgentSessionManager::buildStoredThread(const Agent& agent, const std::shared_ptr<PersistedSession>& record)
{
    auto* thread = newThread(agent, std::nullopt, record->id());
    // A task's thread stays one after a restart. An older store marked it by
    // its own tool session, which only such threads were given.
    if (record->isDispatched() || (record->toolSessionId() && !record->toolSessionProvider()))
        m_dispatchedThreads.insert(thread);
    // A thread goes on in its own tool session after a restart too.
    const std::optional<AIProvider> provider = record->toolSessionProvider()
        ? aiProviderFromRaw(*record->toolSessionProvider()) : std::nullopt;
    if (const auto own = record->toolSessionId(); own && !own->isEmpty() && provider)
        m_toolSessions.insert(thread, ToolSession{*own, *provider});
    QList<RichMessage> messages = m_store.latestMessages(record->id());
    // What the thread told its tool before the restart counts the messages it did not load.
    thread->setUnloadedMessageCount(std::max(0, int(record->messageCount()) - int(messages.size())));
    thread->setMessages(std::move(messages));
    // The thread keeps the title it was saved with, even when the message that
    // gave it is older than the restored ones.
    const QString stored = record->title().value_or(QString());
    if (!stored.trimmed().isEmpty() && stored != RoutineExecution::untitled() && stored != thread->title())
        thread->setCustomTitle(stored);
    // No turn runs in a restored thread; a call saved while it ran takes its outcome.
    thread->settleToolCalls();
    // A turn the app's end cut says so, after what it showed.
    if (record->turnOpen()) {
        RichMessage notice = RichMessage::make(cutTurnText(), MessageRole::assistant, std::nullopt);
        notice.id = QStringLiteral("cut-") + newMessageId();
        notice.status = MessageStatus::failed;
        thread->appendMessage(std::move(notice));
    }
    // Setting the messages stamps the thread now; it keeps its stored activity time.
    thread->setLastInteractionAt(record->lastActivityAt().toLocalTime());
    return thread;
}

namespace {

// The project folder a stored path was filed for: the folder whose
// organization folder it names, else the path itself (a folder filed its
// records under its own path while it held no organization).
QString folderFiledFor(const QString& path)
{
    for (const QString& organization : {QStringLiteral("/.velmo/organization"), QStringLiteral("/velmo-org")})
        if (path.endsWith(organization))
            return path.chopped(organization.size());
    return path;
}

// The paths an older build filed the folder's records under with another
// spelling of the same folder (chosen through a link). They are compared by
// the folder the workspace works in, never by where an organization folder
// leads: two projects whose organization folders link to one folder each keep
// their own threads.
QStringList otherSpellings(const QStringList& filed, const ThreadPaths& paths, const QString& projectFolder)
{
    if (!paths.hasFolder)
        return {};
    const QString own = folderIdentity(projectFolder);
    const QStringList ownPaths = paths.older + QStringList{paths.filed};
    QStringList others;
    for (const QString& path : filed)
        if (!path.isEmpty() && !ownPaths.contains(path) && folderIdentity(folderFiledFor(path)) == own)
            others.append(path);
    return others;
}

} // namespace

void AgentSessionManager::openThreads(const ThreadPaths& paths)
{
    m_threads = paths;
    if (auto failure = m_store.refile(paths.older + otherSpellings(m_store.filedPaths(), paths, m_projectDirectory.value_or(QString())),
                                       paths.filed))
        logError(agent) << QStringLiteral("persistence: could not move the folder's older threads: ") + failure->description();
    if (auto failure = m_store.adoptNotedWaits())
        logError(agent) << QStringLiteral("persistence: could not read the waits an older store noted: ") + failure->description();
}

void AgentSessionManager::restoreThreads()
{
    // A thread another open workspace holds live stays there (two workspaces
    // with no folder file under the same path).
    const QStringList heldElsewhere = threadsHeldElsewhere();
    for (const auto& record : m_store.liveSessions({m_threads.filed})) {
        // A task this run gave, still waiting for its slot, is listed once it has one.
        if (executionByPersistedId(record->id()) || m_waitsThisRun.contains(record->id())
            || heldElsewhere.contains(record->id()))
            continue;
        const QString agentId = record->agentId().value_or(QString());
        // A thread whose agent left the organization while the app was closed
        // comes back as it was left, and ends below as a reload ends it.
        Agent departed;
        departed.id = agentId;
        departed.name = agentId.section(QLatin1Char('/'), -1);
        RoutineExecution* thread = buildStoredThread(agent(agentId).value_or(departed), record);
        appendExecution(thread);
        // The notice of a cut turn is kept, and the turn no longer counts as under way.
        if (record->turnOpen())
            saveThread(thread);
    }
    dropThreadsOfMissingAgents();
}

// Threads of agents the loaded organization does not have (the default
// organization's, once a template replaced it) end, as a restart would drop
// them; their conversations stay findable among the project's archived chats.
void AgentSessionManager::dropThreadsOfMissingAgents()
{
    for (RoutineExecution* thread : activeExecutions()) {
        if (agent(thread->agent().id))
            continue;
        logInfo(agent) << QStringLiteral("Closing %1's thread: the agent is not in the organization").arg(thread->agent().name);
        endThread(thread, QStringLiteral("its agent left the organization"));
    }
    if (m_selectedExecutionId && !execution(*m_selectedExecutionId))
        setSelectedExecutionId(std::nullopt);
    if (m_activeAgent && !agent(m_activeAgent->id))
        setActiveAgent(std::nullopt);
}

void AgentSessionManager::selectInitialAgent()
{
    // The thread the user had open, not the one with the latest activity.
    if (reopenThreadLeftOpen())
        return;
    std::optional<Agent> chosen;
    if (m_firstContactAgentId)
        chosen = agent(*m_firstContactAgentId);
    if (!chosen && m_organization && m_organization->defaultAgentId)
        chosen = agent(*m_organization->defaultAgentId);
    if (!chosen)
        return;
    setActiveAgent(chosen);
    if (auto* thread = firstManualThread(chosen->id))
        setSelectedExecutionId(thread->id());
    else if (chosen->isSystem)
        // The sidebar lists a system agent only by its threads: without one
        // the chat would name it with nothing open and no row to reach it by.
        createStandbySession(*chosen, true, true);
}

QCoro::Task<> AgentSessionManager::initializeDefaultAgent(std::optional<QString> projectFolder)
{
    Agent assistant;
    assistant.id = defaultAssistantId();
    assistant.name = QStringLiteral("Assistant");
    assistant.departmentId = QStringLiteral("general");
    assistant.isHandler = true;
    Department general;
    general.id = QStringLiteral("general");
    general.name = QStringLiteral("General");
    general.agents = {assistant};
    Template organization;
    organization.id = QStringLiteral("default");
    organization.name = QStringLiteral("General");
    organization.departments = {general};
    organization.defaultAgentId = assistant.id;

    m_isDefaultOrganization = true;
    // The Assistant of a folder works in it, as an organization's agents do.
    setProjectDirectoryURL(projectFolder);
    openThreads(ThreadPaths::of(projectFolder, std::nullopt));
    applyOrganization(organization, false);
    // The workspace's conversations come back as an organization's do.
    restoreAgentSessions();
    restoreThreads();
    reportWaitsLeftOpen();
    if (reopenThreadLeftOpen())
        co_return;
    if (auto* thread = firstManualThread(assistant.id)) {
        setActiveAgent(agent(assistant.id));
        setSelectedExecutionId(thread->id());
        co_return;
    }
    co_await createStandbySession(assistant, false, true);
}

} // namespace velmo
