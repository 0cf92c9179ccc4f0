#include "app/environment/AppChatEnvironment.h"
#include "recording/DemoRecordingService.h"

#include "agents/providers/ThreadTitleGenerator.h"
#include "agents/sessions/AgentSessionManager.h"
#include "app/environment/AgentChatSessions.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/OneShotSummarizer.h"
#include "chat/ChatViewModel.h"
#include "agents/providers/MCPConflictService.h"
#include "persistence/ChatPersistenceService.h"

namespace velmo {

namespace {

QCoro::Task<QString> checkedClaude(QPointer<AppEnvironment> environment)
{
    // Held for the check: a switch meanwhile replaces the environment's own.
    const std::shared_ptr<AIServiceProtocol> service = environment ? environment->sharedAIService() : nullptr;
    if (!service || service->provider() != AIProvider::claude)
        co_return OneShotRunner::claudeExecutable();
    if (!service->binaryPath()) {
        QCoro::Task<bool> checking = service->checkInstallation();
        co_await std::move(checking);
    }
    co_return service->binaryPath().value_or(OneShotRunner::claudeExecutable());
}

} // namespace

OneShotRunner::ExecutableLocator checkedClaudeLocator(AppEnvironment& environment)
{
    return [environment = QPointer<AppEnvironment>(&environment)] { return checkedClaude(environment); };
}

AppChatEnvironment::AppChatEnvironment(AppEnvironment& environment, ModelContext* context,
                                       std::optional<OneShotRunner> runner, QObject* parent)
    : QObject(parent), m_environment(&environment),
      m_runner(runner ? std::move(*runner) : OneShotRunner(std::nullopt, checkedClaudeLocator(environment)))
{
    if (context) {
        m_persistence = std::make_shared<ChatPersistenceService>(
            *context, [settings = &environment.store()] { return ChatPersistenceSettings::read(*settings); },
            oneShotSummarizer(m_runner));
    }
    connect(&environment, &AppEnvironment::workspaceMirrorChanged, this, &AppChatEnvironment::followActiveWorkspace);
    followActiveWorkspace();
}

AppChatEnvironment::~AppChatEnvironment() = default;

void AppChatEnvironment::follow(ChatViewModel* chat)
{
    connect(this, &AppChatEnvironment::activeThreadChanged, chat, &ChatViewModel::syncWithActiveExecution,
            Qt::UniqueConnection);
    chat->syncWithActiveExecution();
    // The panel re-reads attachments and the MCP conflict with the mirror.
    if (m_environment)
        connect(m_environment, &AppEnvironment::workspaceMirrorChanged, chat, &ChatViewModel::panelStateChanged,
                Qt::UniqueConnection);
}

void AppChatEnvironment::removePendingAttachment(const QString& path)
{
    if (m_environment)
        m_environment->removePendingAttachment(path);
}

std::optional<MCPConflictNotice> AppChatEnvironment::mcpConflict() const
{
    if (!m_environment || !m_environment->mcpConflict().canConvert<MCPConflict>())
        return std::nullopt;
    const MCPConflict conflict = m_environment->mcpConflict().value<MCPConflict>();
    return MCPConflictNotice{conflict.gitRoot, conflict.existingServers};
}

bool AppChatEnvironment::showMCPConflictAlert() const
{
    return m_environment && m_environment->showMCPConflictAlert();
}

void AppChatEnvironment::setShowMCPConflictAlert(bool shown)
{
    // Closing the alert goes through resolving: the environment clears the flag there.
    Q_UNUSED(shown);
}

UpdateGateService* AppChatEnvironment::updateGate() const
{
    return m_environment ? m_environment->updateGateService() : nullptr;
}

void AppChatEnvironment::noteAgentGenerating(const QString& agentId)
{
    if (m_environment)
        m_environment->demoRecordingService()->noteAgentGenerating(agentId);
}

void AppChatEnvironment::noteUserInput()
{
    if (m_environment)
        m_environment->demoRecordingService()->noteUserInput();
}

SettingsStore* AppChatEnvironment::settingsStore() const
{
    return m_environment ? &m_environment->store() : nullptr;
}

void AppChatEnvironment::resolveMCPConflict(bool useVelmoOnly)
{
    if (m_environment)
        m_environment->resolveMCPConflict(useVelmoOnly);
}

AgentSessionManager* AppChatEnvironment::activeManager() const
{
    return m_environment ? m_environment->activeFullSessionManager() : nullptr;
}

// The mirror also changes with attachments and conflicts: only a new session
// manager gets a new adapter.
void AppChatEnvironment::followActiveWorkspace()
{
    AgentSessionManager* manager = activeManager();
    const AgentSessionManager* current = m_sessions ? m_sessions->manager() : nullptr;
    if (manager == current && (manager || !m_sessions))
        return;
    m_sessions.reset();
    if (manager) {
        m_sessions = std::make_unique<AgentChatSessions>(manager);
        connect(m_sessions.get(), &AgentChatSessions::activeThreadChanged, this, &AppChatEnvironment::activeThreadChanged);
    }
    // Announced on the next turn, once the workspace switch has finished.
    QMetaObject::invokeMethod(this, &AppChatEnvironment::activeThreadChanged, Qt::QueuedConnection);
}

ChatSessions* AppChatEnvironment::sessions() const
{
    return m_sessions && m_sessions->isAttached() ? m_sessions.get() : nullptr;
}

AIProvider AppChatEnvironment::selectedProvider() const
{
    return m_environment ? m_environment->selectedProvider() : AIProvider::claude;
}

void AppChatEnvironment::observeProvider(QObject* receiver, std::function<void()> changed)
{
    if (m_environment)
        connect(m_environment, &AppEnvironmentSettings::selectedProviderChanged, receiver, std::move(changed));
}

std::optional<AIModel> AppChatEnvironment::selectedModel() const
{
    return m_environment ? m_environment->selectedModel() : std::nullopt;
}

void AppChatEnvironment::setSelectedModel(const std::optional<AIModel>& model)
{
    if (m_environment)
        m_environment->setSelectedModel(model);
}

std::optional<QString> AppChatEnvironment::projectDirectory() const
{
    return m_environment ? m_environment->projectDirectory() : std::nullopt;
}

QStringList AppChatEnvironment::pendingAttachments() const
{
    return m_environment ? m_environment->pendingAttachments() : QStringList();
}

void AppChatEnvironment::addPendingAttachment(const QString& path)
{
    if (m_environment)
        m_environment->addPendingAttachment(path);
}

void AppChatEnvironment::clearPendingAttachments()
{
    if (m_environment)
        m_environment->clearPendingAttachments();
}

// The run keeps its own generator, so it may outlive this environment.
QCoro::Task<std::optional<QString>> AppChatEnvironment::generateThreadTitle(AIProvider provider, QString text,
                                                                             std::optional<QString> projectFolder)
{
    const ThreadTitleGenerator generator(m_runner);
    const QString folder = projectFolder.value_or(QString());
    const std::optional<QString> title = co_await generator.generateThreadTitle(provider, text, folder);
    co_return title;
}

void AppChatEnvironment::saveThread(RoutineExecution* thread)
{
    if (AgentSessionManager* owner = AgentSessionManager::ownerOf(thread))
        owner->saveThread(thread);
}

ThreadSaveAlert* AppChatEnvironment::saveAlert() const
{
    return m_environment ? m_environment->saveAlert() : nullptr;
}

AppNotices* AppChatEnvironment::notices() const
{
    return m_environment ? &m_environment->notices() : nullptr;
}

QCoro::Task<> AppChatEnvironment::pruneSessions(RoutineExecution* thread)
{
    const std::shared_ptr<ChatPersistenceService> persistence = m_persistence;
    AgentSessionManager* owner = AgentSessionManager::ownerOf(thread);
    if (!persistence || !owner)
        co_return;
    // The thread just saved and the one its workspace shows are in use.
    QStringList inUse{thread->persistedId()};
    if (const RoutineExecution* shown = owner->activeExecution())
        inUse.append(shown->persistedId());
    co_await persistence->pruneSessionsIfNeeded(*owner, inUse);
}

} // namespace velmo
