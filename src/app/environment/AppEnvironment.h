#pragma once
// The one app-wide state object: the user's settings, the long-lived services,
// the open project workspaces and a mirror of the active one, one agent service
// and one configuration service for the selected agent tool (rebuilt when the
// user switches tools), the browser bridge and the resets. Main thread only.
#include "app/environment/AppEnvironmentParts.h"
#include "core/AppNotices.h"
#include "agents/sessions/SessionEnvironment.h"
#include "app/environment/AppEnvironmentSettings.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceEnvironment.h"
#include "shell/ProjectPanelEnvironment.h"
#include "shell/PanelEnvironment.h"
#include "organization/ui/OverviewEnvironment.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <qcoro/qcorotask.h>

Q_MOC_INCLUDE("provisioning/UpdateGateService.h")

namespace velmo {

class AgentSessionManager;
class AppSpeech;
class RoutineExecution;
class AgentSessionManagerInterface;
class AnalyticsService;
class UpdateGateService;
class BridgeCommandRouter;
class DemoRecordingService;
class MemoryService;
class PanelServiceLink;
class RoutineSchedulerService;
class WorkspaceManager;

class AppEnvironment : public AppEnvironmentSettings, public SessionEnvironment, public WorkspaceEnvironment,
                       public PanelEnvironment, public ProjectPanelEnvironment, public OverviewEnvironment {
    Q_OBJECT
    Q_INTERFACES(velmo::ProjectPanelEnvironment velmo::OverviewEnvironment)
    Q_PROPERTY(velmo::OrgWorkspace* activeWorkspace READ activeWorkspace NOTIFY activeWorkspaceChanged)
    // The active workspace's session manager, null while it has none.
    Q_PROPERTY(QObject* agentSessionManager READ agentSessionManagerObject NOTIFY agentSessionManagerChanged)
    // A null string while no folder is open.
    Q_PROPERTY(QString projectDirectory READ projectDirectoryText NOTIFY workspaceMirrorChanged)
    Q_PROPERTY(QStringList pendingAttachments READ pendingAttachments NOTIFY workspaceMirrorChanged)
    Q_PROPERTY(bool showMCPConflictAlert READ showMCPConflictAlert NOTIFY workspaceMirrorChanged)
    Q_PROPERTY(bool isSwitchingProvider READ isSwitchingProvider NOTIFY servicesChanged)
    Q_PROPERTY(qint64 serviceGeneration READ serviceGeneration NOTIFY servicesChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY servicesChanged)
    Q_PROPERTY(bool isBridgeStarted READ isBridgeStarted NOTIFY bridgeChanged)
    // Why the agents' bridge is not listening, in words; empty while it is.
    Q_PROPERTY(QString bridgeProblem READ bridgeProblem NOTIFY bridgeChanged)
    // The app's one update gate: made in the idle state with the environment, never replaced.
    Q_PROPERTY(velmo::UpdateGateService* updateGateService READ updateGateService CONSTANT)

public:
    static constexpr const char* kFactoryResetArgument = "-factoryReset";
    static constexpr const char* kBookmarkKey = "projectDirectoryBookmark";
    static const QStringList& storeFileNames();

    explicit AppEnvironment(AppEnvironmentParts parts, QObject* parent = nullptr);
    ~AppEnvironment() override;

    // Owned services.
    WorkspaceManager* workspaceManager() override { return m_workspaceManager.get(); }
    RoutineSchedulerService* routineScheduler() const { return m_routineScheduler.get(); }
    AnalyticsService* analyticsService() const { return m_analytics.get(); }
    UpdateGateService* updateGateService() const { return m_updateGate.get(); }
    AIServiceProtocol* aiService() const { return m_aiService.get(); }
    AIConfigurationServiceProtocol* aiConfigurationService() const { return m_aiConfiguration.get(); }
    // Shared holds: a flow suspended in a service keeps it alive across a provider switch.
    std::shared_ptr<AIServiceProtocol> sharedAIService() const { return m_aiService; }
    std::shared_ptr<AIConfigurationServiceProtocol> sharedAIConfigurationService() const { return m_aiConfiguration; }
    MemoryService* memoryService() const { return m_memoryService.get(); }
    BrowserBridgeServer* browserBridgeServer() const { return m_bridge.get(); }
    DemoRecordingService* demoRecordingService() const { return m_demoRecording.get(); }

    // The workspace manager's active workspace; always one once built.
    OrgWorkspace* activeWorkspace() const;
    // Mirror of the active workspace.
    AgentSessionManagerInterface* agentSessionManager() const;
    // The same manager as the chat drives it; null while the active one was not
    // made as a full session manager.
    AgentSessionManager* activeFullSessionManager() const;
    // Remembers the full type of a manager made outside the environment's maker.
    void registerSessionManager(AgentSessionManager* manager);
    std::optional<QString> projectDirectory() const { return m_projectDirectory; }
    QStringList pendingAttachments() const { return m_pendingAttachments; }
    QVariant mcpConflict() const { return m_mcpConflict; }
    bool showMCPConflictAlert() const { return m_showMCPConflictAlert; }
    // The workspace manager copies the active workspace in, then the routine
    // scheduler follows its session manager one event-loop turn later.
    void applyActiveWorkspace(AgentSessionManagerInterface* manager, const std::optional<QString>& projectDirectory,
        const QStringList& pendingAttachments, const QVariant& mcpConflict, bool showMCPConflictAlert) override;

    bool isSwitchingProvider() const { return m_isSwitchingProvider; }
    qint64 serviceGeneration() const { return m_serviceGeneration; }
    std::optional<AIProvider> lastBuiltProvider() const { return m_lastBuiltProvider; }
    bool isInitialized() const { return m_isInitialized; }
    bool isBridgeStarted() const { return m_bridge != nullptr; }
    QString bridgeProblem() const;

    // Replaces the agent and configuration services unless built for the selected provider already;
    // once the services were asked to initialize, checks the new ones at once.
    void rebuildServices();
    // Checks the agent tool and its configuration once per build of the services.
    QCoro::Task<> initializeServices();
    // Once the store exists: memory service, template ontology, the active workspace's sessions.
    void bootstrap(ModelContext* context);
    void completeSetup();

    Q_INVOKABLE void addPendingAttachment(const QString& path);
    Q_INVOKABLE void removePendingAttachment(const QString& path);
    Q_INVOKABLE void clearPendingAttachments();
    Q_INVOKABLE void resolveMCPConflict(bool useVelmoOnly);

    void startBrowserBridge(PanelServiceLink* panels);
    void stopBrowserBridge();
    Q_INVOKABLE void softReset();
    // Meeting capture for the thread whose meeting-listen request is pending: none, or why it could not start.
    QCoro::Task<std::optional<QString>> startMeetingCapture(RoutineExecution* thread);
    QCoro::Task<> stopMeetingCapture();
    AppSpeech* speech() const { return m_speech.get(); }
    Q_INVOKABLE void setProjectDirectory(const QString& folder) override;
    Q_INVOKABLE void clearProjectDirectory();

    // What agent session managers ask of the environment.
    AIProvider selectedProvider() const override { return AppEnvironmentSettings::selectedProvider(); }
    bool isAdminMode() const override { return userMode() == UserMode::admin; }
    std::shared_ptr<AIServiceProtocol> makeAIService(AIProvider provider) override;
    // A background workspace's agent answered: its workspace shows the unread mark.
    void markUnreadActivity(const QString& projectFolder) override;
    // Agent activity for a running demo recording.
    void recordAIGenerating(const QString& agentId) override;
    void recordAIToolUse(const QString& agentId) override;
    void recordAIFinished() override;
    // A finished thread's browser tabs close with it.
    void retireBrowserTabs(const QString& threadId) override;
    // The chime of a finished turn, while "Play sound when agent finishes" is on.
    void agentTurnCompleted() override;
    // The app's one word on conversations that cannot be written.
    ThreadSaveAlert* saveAlert() override { return &m_saveAlert; }
    // What the app could not do for the user, said in the chat panel.
    AppNotices& notices() { return m_notices; }

    // What the open workspaces and the panels ask of the environment.
    QObject* asObject() override { return this; }
    PanelLayout panelLayout() const override { return AppEnvironmentSettings::panelLayout(); }
    QString velmoProjectPath() const override { return AppEnvironmentSettings::velmoProjectPath(); }
    QString projectFolder() const override { return projectDirectoryText(); }
    std::optional<PanelOrganization> activeOrganization() const override;
    FileVisibility fileVisibility() const override;
    bool fileViewerEnabled() const override { return enableFileViewer(); }
    AgentSessionManagerInterface* projectSessionManager() const override { return agentSessionManager(); }
    void reloadProjectOrganization() override { overviewReloadOrganization(); }
    void observeProjectPanelState(QObject* receiver, std::function<void()> changed) override;
    void observeRoutineRuns(QObject* receiver, std::function<void()> changed) override
    {
        observeOverviewState(receiver, std::move(changed));
    }
    std::unique_ptr<AgentSessionManagerInterface> makeAgentSessionManager(ModelContext* context) override;
    MCPConflictResolver* mcpConflictResolver() override { return m_parts.mcpConflicts; }

    // What the organization overview asks of the environment.
    AgentSessionManagerInterface* overviewSessionManager() const override { return agentSessionManager(); }
    QString overviewProjectPath() const override;
    RoutineSchedulerService* overviewScheduler() const override { return routineScheduler(); }
    void observeCalendarChanges(QObject* receiver, std::function<void()> changed) override
    {
        connect(this, &AppEnvironment::calendarDidChange, receiver, std::move(changed));
    }
    QList<RoutineDiagnostic> overviewRoutineDiagnostics() const override;
    std::optional<ProcessGateState> overviewProcessGate() const override;
    void overviewReloadOrganization() override;
    void overviewStopBackgroundProcesses() override;
    void overviewSoftReset() override { softReset(); }
    void observeOverviewState(QObject* receiver, std::function<void()> changed) override;

    // Erases the settings, the stored secrets and the store files.
    static void factoryReset(SettingsStore& settings, const std::function<void()>& wipeSecrets, const QString& storeFolder);

signals:
    void activeWorkspaceChanged();
    void agentSessionManagerChanged();
    // A calendar day file was written, by the app or an agent.
    void calendarDidChange();
    void workspaceMirrorChanged();
    void servicesChanged();
    // The memory service appeared (it is made once a store is open).
    void memoryServiceChanged();
    void bridgeChanged();

protected:
    void enableAnalyticsWritten() override;
    void selectedProviderAssigned() override;

private:
    void openFirstWorkspace();
    void followActiveSessionManager();
    void bootstrapMemoryService(ModelContext& context);
    void importTemplateOntology(const QString& projectFolder);
    void routeBridgeWithoutBrowser();
    void copyAttachmentsToWorkspace();
    QObject* agentSessionManagerObject() const;
    QString projectDirectoryText() const { return m_projectDirectory.value_or(QString()); }

    AppEnvironmentParts m_parts;
    // Before the workspaces: their managers leave it as they go.
    ThreadSaveAlert m_saveAlert;
    AppNotices m_notices;
    std::unique_ptr<WorkspaceManager> m_workspaceManager;
    std::unique_ptr<RoutineSchedulerService> m_routineScheduler;
    std::unique_ptr<AnalyticsService> m_analytics;
    std::unique_ptr<UpdateGateService> m_updateGate;
    std::shared_ptr<AIServiceProtocol> m_aiService;
    std::shared_ptr<AIConfigurationServiceProtocol> m_aiConfiguration;
    std::unique_ptr<MemoryService> m_memoryService;
    std::unique_ptr<BrowserBridgeServer> m_bridge;
    std::unique_ptr<DemoRecordingService> m_demoRecording;
    PanelServiceLink* m_bridgePanels = nullptr;
    std::unique_ptr<BridgeCommandRouter> m_bridgeRouter;
    std::unique_ptr<AppSpeech> m_speech;

    AgentSessionManagerInterface* m_agentSessionManager = nullptr;
    QPointer<QObject> m_agentSessionManagerObject;
    // Managers made as full session managers, keyed by their QObject.
    QHash<const QObject*, QPointer<AgentSessionManager>> m_fullManagers;
    std::optional<QString> m_projectDirectory;
    QStringList m_pendingAttachments;
    QVariant m_mcpConflict;
    bool m_showMCPConflictAlert = false;

    bool m_isSwitchingProvider = false;
    qint64 m_serviceGeneration = 0;
    std::optional<AIProvider> m_lastBuiltProvider;
    bool m_isInitialized = false;
    // initializeServices has been asked for: the app is past its first checks.
    bool m_servicesRequested = false;
};

} // namespace velmo
