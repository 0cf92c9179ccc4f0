#include "app/environment/AppEnvironment.h"
#include "recording/DemoRecordingService.h"

#include "agents/providers/AIConfigurationService.h"
#include "agents/providers/AIServiceProtocol.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include "app/environment/AppSpeech.h"
#include "app/analytics/AnalyticsService.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeServer.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "memory/ontology/TemplateOntologyImporter.h"
#include "memory/store/MemoryService.h"
#include "organization/AgentSessionManagerInterface.h"
#include "organization/WorkspaceManager.h"
#include "provisioning/UpdateGateService.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTimer>

namespace velmo {
namespace {

// A replaced agent service ends its process later, on its own; nobody waits for it.
// The environment shares its agent service with flows that await it; the
// last holder lets it go, and it is deleted on the event loop.
std::shared_ptr<AIServiceProtocol> adopt(std::unique_ptr<AIServiceProtocol> service)
{
    return std::shared_ptr<AIServiceProtocol>(service.release(), [](AIServiceProtocol* replaced) {
        if (replaced)
            replaced->deleteLater();
    });
}

void stopLater(std::shared_ptr<AIServiceProtocol> service)
{
    if (!service)
        return;
    AIServiceProtocol* replaced = service.get();
    QTimer::singleShot(0, replaced, [service = std::move(service)] { service->stop(); });
}

// Objects the views read through properties stay owned by their C++ holders.
QObject* keptByCpp(QObject* object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

} // namespace

const QStringList& AppEnvironment::storeFileNames()
{
    static const QStringList names{
        QStringLiteral("default.store"), QStringLiteral("default.store-shm"), QStringLiteral("default.store-wal")};
    return names;
}

AppEnvironment::AppEnvironment(AppEnvironmentParts parts, QObject* parent)
    : AppEnvironmentSettings(*parts.settings, parent)
    , m_parts(std::move(parts))
{
    // Owned services first: their creation reads their own keys.
    m_workspaceManager = std::make_unique<WorkspaceManager>(store());
    m_routineScheduler = std::make_unique<RoutineSchedulerService>(store());
    m_analytics = std::make_unique<AnalyticsService>(store(), m_parts.analytics);
    DemoRecordingService::Parts recording;
    if (m_parts.makeCaptureEngine)
        recording.engine = m_parts.makeCaptureEngine();
    m_demoRecording = std::make_unique<DemoRecordingService>(store(), std::move(recording));
    m_updateGate = std::make_unique<UpdateGateService>(m_parts.releaseHosts.versionService, appVersionString(),
        m_parts.launchArguments, m_parts.releaseHosts.releasePage);
    m_speech = std::make_unique<AppSpeech>(store(), [this] { return rawValue(selectedLocale()); },
        [this] { return agentSessionManager() && agentSessionManager()->activeExecution(); },
        [](RoutineExecution* thread, ThreadTurn turn) {
            // The line goes to the thread's own manager, whichever workspace is active.
            AgentSessionManager* manager = AgentSessionManager::ownerOf(thread);
            if (!manager || manager->execution(thread->id()) != thread) {
                if (thread)
                    thread->appendMessage(std::move(turn.message));
                return;
            }
            QCoro::connect(manager->sendTurn(thread, std::move(turn)), manager, [](const std::optional<TurnFailure>& failure) {
                if (failure)
                    logError(speech) << QStringLiteral("Failed to send segment: ") + failure->text;
            });
        },
        m_parts.makeMeetingCaptureParts);

    if (m_parts.launchArguments.contains(QLatin1String(kFactoryResetArgument)))
        factoryReset(store(), m_parts.wipeSecrets, m_parts.storeFolder);

    readAll();
    if (m_parts.makeAIService)
        m_aiService = adopt(m_parts.makeAIService(selectedProvider()));
    if (m_parts.makeAIConfigurationService)
        m_aiConfiguration = m_parts.makeAIConfigurationService(selectedProvider());

    connect(m_workspaceManager.get(), &WorkspaceManager::activeWorkspaceChanged, this, [this] {
        keptByCpp(activeWorkspace());
        emit activeWorkspaceChanged();
    });
    m_workspaceManager->setEnvironment(this);
    openFirstWorkspace();
    m_analytics->setEnabled(enableAnalytics());
}

AppEnvironment::~AppEnvironment() { m_workspaceManager->setEnvironment(nullptr); }

void AppEnvironment::openFirstWorkspace()
{
    WorkspaceManager& manager = *m_workspaceManager;
    if (manager.isMultiOrgEnabled() && manager.restoreWorkspaces()) {
        m_projectDirectory = manager.activeWorkspace() ? manager.activeWorkspace()->projectDirectoryURL() : std::nullopt;
    } else if (const auto bookmark = store().dataValue(QLatin1String(kBookmarkKey));
               bookmark && manager.createInitialWorkspaceFromBookmark(*bookmark)) {
        m_projectDirectory = manager.activeWorkspace() ? manager.activeWorkspace()->projectDirectoryURL() : std::nullopt;
    } else if (!isAISetupComplete()) {
        manager.createInitialWorkspace(std::nullopt, std::nullopt);
    } else {
        const QString path = resolveProjectPath(store());
        if (QFileInfo::exists(path)) {
            m_projectDirectory = manager.createInitialWorkspace(path, std::nullopt)->projectDirectoryURL();
            logDebug(app) << QStringLiteral("Auto-resolved project directory to default: ") + path;
        } else {
            manager.createInitialWorkspace(std::nullopt, std::nullopt);
        }
    }
    emit workspaceMirrorChanged();
}

OrgWorkspace* AppEnvironment::activeWorkspace() const { return m_workspaceManager->activeWorkspace(); }

AgentSessionManagerInterface* AppEnvironment::agentSessionManager() const
{
    return m_agentSessionManagerObject ? m_agentSessionManager : nullptr;
}

QObject* AppEnvironment::agentSessionManagerObject() const { return m_agentSessionManagerObject.data(); }

std::unique_ptr<AgentSessionManagerInterface> AppEnvironment::makeAgentSessionManager(ModelContext* context)
{
    if (!m_parts.makeSessionManager)
        return nullptr;
    // Whatever path asks (a folder chosen later, a cleared folder), the manager
    // stores its threads and agent sessions in the app's store once there is one.
    if (!context)
        context = m_workspaceManager->modelContext();
    MadeSessionManager made = m_parts.makeSessionManager(this, context);
    if (made.full)
        registerSessionManager(made.full);
    return std::move(made.manager);
}

void AppEnvironment::registerSessionManager(AgentSessionManager* manager)
{
    m_fullManagers.insert(manager, QPointer<AgentSessionManager>(manager));
    connect(manager, &QObject::destroyed, this, [this, manager] { m_fullManagers.remove(manager); });
}

AgentSessionManager* AppEnvironment::activeFullSessionManager() const
{
    return m_agentSessionManagerObject ? m_fullManagers.value(m_agentSessionManagerObject.data()).data() : nullptr;
}

void AppEnvironment::applyActiveWorkspace(AgentSessionManagerInterface* manager,
    const std::optional<QString>& projectDirectory, const QStringList& pendingAttachments, const QVariant& mcpConflict,
    bool showMCPConflictAlert)
{
    QObject* managerObject = manager ? keptByCpp(manager->asObject()) : nullptr;
    const bool managerChanged = managerObject != m_agentSessionManagerObject.data();
    m_agentSessionManager = manager;
    m_agentSessionManagerObject = managerObject;
    m_projectDirectory = projectDirectory;
    m_pendingAttachments = pendingAttachments;
    m_mcpConflict = mcpConflict;
    m_showMCPConflictAlert = showMCPConflictAlert;
    if (managerChanged)
        emit agentSessionManagerChanged();
    emit workspaceMirrorChanged();
    QTimer::singleShot(0, this, &AppEnvironment::followActiveSessionManager);
}

std::optional<PanelOrganization> AppEnvironment::activeOrganization() const
{
    AgentSessionManagerInterface* manager = agentSessionManager();
    const std::optional<Template> organization = manager ? manager->organization() : std::nullopt;
    if (!organization)
        return std::nullopt;
    const AgentSessionManager* full = activeFullSessionManager();
    return PanelOrganization{organization->sourcePath, full && full->isDefaultOrganization()};
}

FileVisibility AppEnvironment::fileVisibility() const
{
    if (developerMode())
        return FileVisibility::developer;
    return userMode() == UserMode::admin ? FileVisibility::admin : FileVisibility::standard;
}

// The folder, the session manager and its organization all come through the
// workspace mirror, plus the full manager's own organization changes.
void AppEnvironment::observeProjectPanelState(QObject* receiver, std::function<void()> changed)
{
    auto followManager = std::make_shared<QMetaObject::Connection>();
    const auto rewire = [this, receiver, changed, followManager] {
        QObject::disconnect(*followManager);
        if (AgentSessionManager* full = activeFullSessionManager())
            *followManager = connect(full, &AgentSessionManager::organizationChanged, receiver, changed);
        changed();
    };
    connect(this, &AppEnvironment::workspaceMirrorChanged, receiver, rewire);
    connect(this, &AppEnvironment::agentSessionManagerChanged, receiver, rewire);
    // The explorer follows the settings that decide what it shows and does.
    connect(this, &AppEnvironment::developerModeChanged, receiver, changed);
    connect(this, &AppEnvironment::userModeChanged, receiver, changed);
    connect(this, &AppEnvironment::enableFileViewerChanged, receiver, changed);
    if (AgentSessionManager* full = activeFullSessionManager())
        *followManager = connect(full, &AgentSessionManager::organizationChanged, receiver, changed);
}

void AppEnvironment::followActiveSessionManager()
{
    if (AgentSessionManagerInterface* manager = agentSessionManager())
        m_routineScheduler->start(manager);
    else
        m_routineScheduler->stop();
}

std::shared_ptr<AIServiceProtocol> AppEnvironment::makeAIService(AIProvider provider)
{
    return m_parts.makeAIService ? std::shared_ptr<AIServiceProtocol>(m_parts.makeAIService(provider)) : nullptr;
}

void AppEnvironment::markUnreadActivity(const QString& projectFolder)
{
    if (m_workspaceManager)
        m_workspaceManager->markUnreadActivity(projectFolder);
}

void AppEnvironment::enableAnalyticsWritten() { m_analytics->setEnabled(enableAnalytics()); }

void AppEnvironment::selectedProviderAssigned()
{
    if (m_isSwitchingProvider) {
        logDebug(app) << QStringLiteral("Provider switch already in progress, ignoring");
        return;
    }
    writeSelectedProvider();
    rebuildServices();
}

void AppEnvironment::rebuildServices()
{
    const AIProvider provider = selectedProvider();
    if (m_lastBuiltProvider == provider) {
        logDebug(app) << QStringLiteral("Services already built for %1, skipping rebuild").arg(displayName(provider));
        return;
    }
    m_isSwitchingProvider = true;
    logDebug(app) << QStringLiteral("Rebuilding services for provider: ") + displayName(provider);
    stopLater(std::move(m_aiService));
    if (m_parts.makeAIService)
        m_aiService = adopt(m_parts.makeAIService(provider));
    if (m_parts.makeAIConfigurationService)
        m_aiConfiguration = m_parts.makeAIConfigurationService(provider);
    m_lastBuiltProvider = provider;
    ++m_serviceGeneration;
    m_isInitialized = false;
    logInfo(app) << QStringLiteral("Services rebuilt for %1 (generation %2)").arg(displayName(provider)).arg(m_serviceGeneration);
    m_isSwitchingProvider = false;
    emit servicesChanged();
    // Once the app has checked its tool, a switch checks the new one at once
    // (its configuration written, the project's MCP conflict asked), as a
    // start would: its agents' own tools must not wait for a restart. Before
    // that (setup still choosing), the check at the end of setup does it.
    if (m_servicesRequested)
        initializeServices();
}

QCoro::Task<> AppEnvironment::initializeServices()
{
    m_servicesRequested = true;
    if (m_isInitialized)
        co_return;
    QPointer<AppEnvironment> self(this);
    const QString name = displayName(selectedProvider());
    logDebug(app) << QStringLiteral("Initializing services for %1...").arg(name);
    // The services are held for the checks: a provider switch meanwhile replaces
    // the environment's own, and the checks then no longer speak for its build.
    const qint64 generation = m_serviceGeneration;
    std::shared_ptr<AIServiceProtocol> service = m_aiService;
    std::shared_ptr<AIConfigurationServiceProtocol> configuration = m_aiConfiguration;
    // (Kept out of a conditional operator: GCC 12 miscompiles co_await there.)
    bool installed = false;
    if (service)
        installed = co_await service->checkInstallation();
    if (!self || generation != m_serviceGeneration)
        co_return;
    if (installed) {
        logInfo(app) << name + QStringLiteral(" is ready");
        if (configuration) {
            const ConfigurationFailure failure = co_await configuration->verifyConfiguration();
            if (!self || generation != m_serviceGeneration)
                co_return;
            if (failure)
                logWarning(app) << QStringLiteral("Failed to verify agent configuration: ") + describe(*failure);
            else
                logInfo(app) << QStringLiteral("Agent configuration verified");
        }
        if (OrgWorkspace* workspace = activeWorkspace())
            workspace->checkMCPConflict();
    } else {
        logWarning(app) << name + QStringLiteral(" not available");
    }
    m_isInitialized = true;
    logInfo(app) << QStringLiteral("Services initialized");
    emit servicesChanged();
}

void AppEnvironment::bootstrap(ModelContext* context)
{
    if (context) {
        m_workspaceManager->setModelContext(context);
        if (!m_memoryService)
            bootstrapMemoryService(*context);
    }
    OrgWorkspace* workspace = activeWorkspace();
    if (!workspace)
        return;
    const std::optional<QString> folder = workspace->projectDirectoryURL();
    if (folder && m_memoryService)
        importTemplateOntology(*folder);
    if (workspace->hasAgentSessionManager() || !folder)
        workspace->initializeAgentSessions(context);
    else
        workspace->activate(context);
    m_workspaceManager->workspaceDidChange(workspace);
}

void AppEnvironment::bootstrapMemoryService(ModelContext& context)
{
    auto service = std::make_unique<MemoryService>(context);
    if (const auto failure = service->bootstrap()) {
        logError(memory) << QStringLiteral("env: MemoryService bootstrap failed — ") + failure->description();
        return;
    }
    m_memoryService = std::move(service);
    logInfo(memory) << QStringLiteral("env: MemoryService bootstrapped");
    emit memoryServiceChanged();
}

// "<project>/_ontology" becomes a template layer named after the project and keyed by its path.
void AppEnvironment::importTemplateOntology(const QString& projectFolder)
{
    const QString folder = QDir(projectFolder).filePath(QStringLiteral("_ontology"));
    if (!QFileInfo(folder).isDir())
        return;
    const QString name = QFileInfo(QDir::cleanPath(projectFolder)).fileName();
    const auto imported = TemplateOntologyImporter::importProjectOntology(QFileInfo(folder).path());
    if (!imported) {
        logWarning(memory) << QStringLiteral("env: template ontology import failed for %1 — %2").arg(folder, describe(imported.error()));
        return;
    }
    if (const auto failure = m_memoryService->bootstrap(imported.value())) {
        logWarning(memory) << QStringLiteral("env: template ontology import failed for %1 — %2").arg(folder, failure->description());
        return;
    }
    logInfo(memory) << QStringLiteral("env: template ontology baseline `%1` loaded — %2 entity type(s), %3 relation type(s)")
                                .arg(name)
                                .arg(imported.value().entityTypes.size())
                                .arg(imported.value().relationTypes.size());
}

void AppEnvironment::completeSetup()
{
    setAISetupComplete(true);
    m_analytics->trackPageView(QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
    m_analytics->track(QStringLiteral("setup-complete"), QStringLiteral("/setup/layout"), QStringLiteral("Setup Complete"));
}

void AppEnvironment::copyAttachmentsToWorkspace()
{
    if (OrgWorkspace* workspace = activeWorkspace())
        workspace->setPendingAttachments(m_pendingAttachments);
    emit workspaceMirrorChanged();
}

void AppEnvironment::addPendingAttachment(const QString& path)
{
    m_pendingAttachments.append(path);
    copyAttachmentsToWorkspace();
    logDebug(app) << QStringLiteral("Added pending attachment: ") + QFileInfo(path).fileName();
}

void AppEnvironment::removePendingAttachment(const QString& path)
{
    m_pendingAttachments.removeAll(path);
    copyAttachmentsToWorkspace();
    logDebug(app) << QStringLiteral("Removed pending attachment: ") + QFileInfo(path).fileName();
}

void AppEnvironment::clearPendingAttachments()
{
    m_pendingAttachments.clear();
    copyAttachmentsToWorkspace();
    logDebug(app) << QStringLiteral("Cleared pending attachments");
}

void AppEnvironment::resolveMCPConflict(bool useVelmoOnly)
{
    if (OrgWorkspace* workspace = activeWorkspace())
        workspace->resolveMCPConflict(useVelmoOnly);
    m_mcpConflict = QVariant();
    m_showMCPConflictAlert = false;
    emit workspaceMirrorChanged();
}

} // namespace velmo
