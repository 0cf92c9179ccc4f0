#include "sidebar/OrchestratorSidebar.h"

#include "agents/sessions/AgentSessionManager.h"
#include "chat/ChatViewModel.h"
#include "core/NotificationHub.h"
#include "organization/WorkspaceManager.h"
#include "sidebar/NavigationKeys.h"
#include "sidebar/SidebarLayout.h"
#include "sidebar/SidebarStyle.h"
#include "sidebar/ThreadRules.h"
#include "sidebar/ThreadTranscript.h"

namespace velmo {

namespace {
// The recent list ages by the clock, not only by changes.
constexpr int kAgeRefreshMs = 30000;
} // namespace

OrchestratorSidebar::OrchestratorSidebar(QObject* parent)
    : QObject(parent)
    , m_systemAgents({}, &m_services)
    , m_departments(&m_services)
    , m_archived(&m_services)
{
    connect(&NotificationHub::shared(), &NotificationHub::closeThreadRequested, this,
        &OrchestratorSidebar::closeSelectedThread);
    m_ageTimer.setInterval(kAgeRefreshMs);
    connect(&m_ageTimer, &QTimer::timeout, this, [this] {
        refresh();
        m_recentThreads.refreshAges();
    });
    m_ageTimer.start();
}

OrchestratorSidebar::~OrchestratorSidebar() = default;

void OrchestratorSidebar::setSessionManager(AgentSessionManager* manager)
{
    if (m_services.manager == manager)
        return;
    if (m_services.manager) {
        disconnect(m_services.manager, nullptr, this, nullptr);
        disconnect(m_services.manager, nullptr, &m_archived, nullptr);
    }
    m_services.manager = manager;
    if (manager) {
        for (auto signal : {&AgentSessionManager::activeExecutionsChanged,
                 &AgentSessionManager::selectedExecutionIdChanged, &AgentSessionManager::activeAgentChanged,
                 &AgentSessionManager::agentNumberBindingsChanged, &AgentSessionManager::firstContactAgentIdChanged,
                 &AgentSessionManager::organizationChanged, &AgentSessionManager::agentsChanged})
            connect(manager, signal, this, &OrchestratorSidebar::refresh);
        connect(manager, &AgentSessionManager::projectPathChanged, &m_archived, &ArchivedChatsModel::reload);
        connect(manager, &AgentSessionManager::agentsChanged, &m_archived, &ArchivedChatsModel::reload);
        connect(manager, &QObject::destroyed, this, [this] { setSessionManager(nullptr); });
    }
    emit sessionManagerChanged();
    refresh();
    m_archived.reload();
}

void OrchestratorSidebar::setChat(ChatViewModel* chat)
{
    if (m_services.chat == chat)
        return;
    if (m_services.chat)
        disconnect(m_services.chat, nullptr, this, nullptr);
    m_services.chat = chat;
    if (chat)
        connect(chat, &ChatViewModel::pendingQuestionsChanged, this, &OrchestratorSidebar::heightShareChanged);
    emit chatChanged();
    emit heightShareChanged();
}

void OrchestratorSidebar::setClock(std::function<QDateTime()> clock)
{
    m_services.clock = clock;
    m_recentThreads.setClock(clock);
    refresh();
}

void OrchestratorSidebar::setRecorder(QObject* recorder)
{
    if (m_recorder == recorder)
        return;
    m_recorder = recorder;
    emit recorderChanged();
}

void OrchestratorSidebar::setWorkspaceManager(QObject* manager)
{
    if (m_workspaceManager == manager)
        return;
    if (m_workspaceManager)
        disconnect(m_workspaceManager, nullptr, this, nullptr);
    m_workspaceManager = manager;
    if (auto* workspaces = qobject_cast<WorkspaceManager*>(manager))
        connect(workspaces, &WorkspaceManager::isMultiOrgEnabledChanged, this,
            &OrchestratorSidebar::workspaceManagerChanged);
    emit workspaceManagerChanged();
}

QObject* OrchestratorSidebar::sessionManagerObject() const
{
    return m_services.manager.data();
}

QObject* OrchestratorSidebar::chatObject() const
{
    return m_services.chat.data();
}

void OrchestratorSidebar::refresh()
{
    AgentSessionManager* manager = m_services.manager;
    const QList<RoutineExecution*> threads = manager ? manager->activeExecutions() : QList<RoutineExecution*>{};
    const std::optional<QUuid> selected = manager ? manager->selectedExecutionId() : std::nullopt;
    m_systemAgents.setAgents(systemAgentsWithThreads(threads));
    m_systemAgents.refresh();
    m_recentThreads.setThreads(velmo::recentThreads(threads, m_services.clock()));
    m_recentThreads.setSelectedId(selected);
    const auto organization = manager ? manager->organization() : std::nullopt;
    m_departments.setDepartments(organization ? organization->departments : QList<Department>{});
    m_departments.refresh();
    watchThreads();
    emit stateChanged();
}

// Order and working marks move with each thread's activity, not only with the list.
void OrchestratorSidebar::watchThreads()
{
    AgentSessionManager* manager = m_services.manager;
    if (!manager)
        return;
    for (RoutineExecution* thread : manager->activeExecutions()) {
        if (m_watchedThreads.contains(thread))
            continue;
        m_watchedThreads.insert(thread);
        connect(thread, &RoutineExecution::lastInteractionAtChanged, this, &OrchestratorSidebar::refresh);
        connect(thread, &RoutineExecution::isProcessingChanged, this, &OrchestratorSidebar::refresh);
        connect(thread, &RoutineExecution::statusChanged, this, &OrchestratorSidebar::stateChanged);
        connect(thread, &RoutineExecution::titleChanged, this, &OrchestratorSidebar::stateChanged);
        connect(thread, &QObject::destroyed, this, [this](QObject* gone) { m_watchedThreads.remove(gone); });
    }
}

bool OrchestratorSidebar::showsWorkspaceStrip() const
{
    const auto* workspaces = qobject_cast<const WorkspaceManager*>(m_workspaceManager);
    return workspaces && workspaces->isMultiOrgEnabled();
}

bool OrchestratorSidebar::hasOrganization() const
{
    return m_services.manager && m_services.manager->organization().has_value();
}

RoutineExecution* OrchestratorSidebar::selectedThread() const
{
    AgentSessionManager* manager = m_services.manager;
    if (!manager || !manager->selectedExecutionId())
        return nullptr;
    return manager->execution(*manager->selectedExecutionId());
}

QString OrchestratorSidebar::threadBarTitle() const
{
    AgentSessionManager* manager = m_services.manager;
    return velmo::threadBarTitle(manager != nullptr, selectedThread(),
        manager ? manager->activeAgent() : std::optional<Agent>{});
}

bool OrchestratorSidebar::isSelectedThreadLive() const
{
    const RoutineExecution* thread = selectedThread();
    return thread && thread->status() == ExecutionStatus::running;
}

QString OrchestratorSidebar::expandIcon() const
{
    return m_isChatExpanded ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                            : QStringLiteral("arrow.up.left.and.arrow.down.right");
}

double OrchestratorSidebar::heightShare() const
{
    return sidebarHeightShare(m_services.chat && !m_services.chat->pendingQuestions().isEmpty());
}

void OrchestratorSidebar::setPanelLayout(PanelLayout layout)
{
    if (m_panelLayout == layout)
        return;
    m_panelLayout = layout;
    emit panelLayoutChanged();
    setChatExpanded(expandedOnLayoutChange(layout));
}

void OrchestratorSidebar::setChatExpanded(bool expanded)
{
    if (m_isChatExpanded == expanded)
        return;
    m_isChatExpanded = expanded;
    emit isChatExpandedChanged();
}

void OrchestratorSidebar::viewAppeared()
{
    setChatExpanded(expandedOnAppearance(m_panelLayout, m_isChatExpanded));
    if (m_bootstrap.viewAppeared(m_services.manager != nullptr)) {
        ++m_bootstrapCount;
        emit bootstrapCountChanged();
    }
}

void OrchestratorSidebar::toggleChatExpanded()
{
    setChatExpanded(!m_isChatExpanded);
}

RoutineExecution* OrchestratorSidebar::threadOf(const QString& threadId) const
{
    AgentSessionManager* manager = m_services.manager;
    const QUuid id(threadId);
    return manager && !id.isNull() ? manager->execution(id) : nullptr;
}

void OrchestratorSidebar::selectThread(const QString& threadId)
{
    if (RoutineExecution* thread = threadOf(threadId))
        m_services.manager->setSelectedExecutionId(thread->id());
}

void OrchestratorSidebar::archiveThread(const QString& threadId)
{
    if (RoutineExecution* thread = threadOf(threadId))
        m_services.manager->finalizeExecution(thread, FinalizationReason::userArchived);
}

void OrchestratorSidebar::deleteThread(const QString& threadId)
{
    if (RoutineExecution* thread = threadOf(threadId))
        m_services.manager->finalizeExecution(thread, FinalizationReason::userDeleted);
}

void OrchestratorSidebar::closeSelectedThread()
{
    if (AgentSessionManager* manager = m_services.manager)
        manager->closeSelectedThread();
}

void OrchestratorSidebar::copySelectedThread()
{
    if (const RoutineExecution* thread = selectedThread())
        exportThread(*thread);
}

bool OrchestratorSidebar::handleKey(int key, int modifiers, quint32 scanCode)
{
    const NavigationKey action = navigationKey(key, Qt::KeyboardModifiers(modifiers), scanCode);
    AgentSessionManager* manager = m_services.manager;
    switch (action.kind) {
    case NavigationKey::Kind::nextThread:
    case NavigationKey::Kind::previousThread:
        if (manager)
            manager->cycleRecentThread(action.kind == NavigationKey::Kind::previousThread);
        return true;
    case NavigationKey::Kind::agent:
        if (!manager || !manager->agentNumberBindings().contains(action.numberKey))
            return false;
        manager->activateAgent(action.numberKey, action.newThread);
        return true;
    case NavigationKey::Kind::none:
        break;
    }
    return false;
}

void OrchestratorSidebar::toggleBrowserPanel()
{
    emit NotificationHub::shared().toggleBrowserPanel();
}

void OrchestratorSidebar::toggleProjectPanel()
{
    emit NotificationHub::shared().toggleProjectPanel();
}

QColor OrchestratorSidebar::symbolColor(int style, const QColor& systemColor) const
{
    return sidebarSymbolColor(LayoutStyle(style), systemColor);
}

double OrchestratorSidebar::backgroundOpacity(int style) const
{
    return sidebarBackgroundOpacity(LayoutStyle(style));
}

} // namespace velmo
