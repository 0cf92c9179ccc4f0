#pragma once
// The one app-wide state object: the user's settings, the long-lived services,
// a mirror of the active project workspace, one agent service and one
// configuration service for the selected agent tool (rebuilt when the user
// switches tools), the browser bridge, the phone relay and the resets.
// Main thread only.
#include "app/environment/AppEnvironmentParts.h"
#include "agents/sessions/SessionEnvironment.h"
#include "app/environment/AppEnvironmentSettings.h"

#include <QPointer>
#include <QVariant>
#include <qcoro/qcorotask.h>

namespace velmo {

class AgentSessionManagerInterface;
class AnalyticsService;
class BridgeCommandRouter;
class PanelServiceLink;
class RoutineSchedulerService;

class AppEnvironment : public AppEnvironmentSettings, public SessionEnvironment {
    Q_OBJECT
    Q_PROPERTY(QString projectDirectory READ projectDirectoryText NOTIFY workspaceMirrorChanged)
    Q_PROPERTY(QStringList pendingAttachments READ pendingAttachments NOTIFY workspaceMirrorChanged)
    Q_PROPERTY(bool showMCPConflictAlert READ showMCPConflictAlert NOTIFY workspaceMirrorChanged)
    Q_PROPERTY(bool isSwitchingProvider READ isSwitchingProvider NOTIFY servicesChanged)
    Q_PROPERTY(qint64 serviceGeneration READ serviceGeneration NOTIFY servicesChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY servicesChanged)
    Q_PROPERTY(bool isBridgeStarted READ isBridgeStarted NOTIFY bridgeChanged)

public:
    static constexpr const char* kFactoryResetArgument = "-factoryReset";
    static constexpr const char* kBookmarkKey = "projectDirectoryBookmark";
    static constexpr const char* kCloudRelayRoomTokenKey = "CloudRelayRoomToken";
    static const QStringList& storeFileNames();

    explicit AppEnvironment(AppEnvironmentParts parts, QObject* parent = nullptr);
    ~AppEnvironment() override;

    // Owned services.
    WorkspaceManagerLink* workspaceManager() const { return m_workspaceManager.get(); }
    RoutineSchedulerService* routineScheduler() const { return m_routineScheduler.get(); }
    AnalyticsService* analyticsService() const { return m_analytics.get(); }
    AIServiceProtocol* aiService() const { return m_aiService.get(); }
    AIConfigurationLink* aiConfigurationService() const { return m_aiConfiguration.get(); }
    MemoryServiceLink* memoryService() const { return m_memoryService.get(); }
    BrowserBridgeServer* browserBridgeServer() const { return m_bridge.get(); }
    MobileRelayServerLink* mobileRelayServer() const { return m_relayServer.get(); }
    MobileRelayHandlerLink* mobileRelayHandler() const { return m_relayHandler.get(); }
    CloudRelayClientLink* cloudRelayClient() const { return m_cloudClient.get(); }

    // Mirror of the active workspace.
    AgentSessionManagerInterface* agentSessionManager() const;
    std::optional<QString> projectDirectory() const { return m_projectDirectory; }
    QStringList pendingAttachments() const { return m_pendingAttachments; }
    QVariant mcpConflict() const { return m_mcpConflict; }
    bool showMCPConflictAlert() const { return m_showMCPConflictAlert; }
    // The workspace manager copies the active workspace in, then the routine
    // scheduler follows its session manager one event-loop turn later.
    void applyActiveWorkspace(AgentSessionManagerInterface* manager, const std::optional<QString>& projectDirectory,
        const QStringList& pendingAttachments, const QVariant& mcpConflict, bool showMCPConflictAlert);

    bool isSwitchingProvider() const { return m_isSwitchingProvider; }
    qint64 serviceGeneration() const { return m_serviceGeneration; }
    std::optional<AIProvider> lastBuiltProvider() const { return m_lastBuiltProvider; }
    bool isInitialized() const { return m_isInitialized; }
    bool isBridgeStarted() const { return m_bridge != nullptr; }

    // Replaces the agent and configuration services unless built for the selected provider already.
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
    void startMobileRelay();
    Q_INVOKABLE void activateCloudRelay();
    void stopMobileRelay();
    Q_INVOKABLE void softReset();
    Q_INVOKABLE void setProjectDirectory(const QString& folder);
    Q_INVOKABLE void clearProjectDirectory();

    // What agent session managers ask of the environment.
    AIProvider selectedProvider() const override { return AppEnvironmentSettings::selectedProvider(); }
    bool isAdminMode() const override { return userMode() == UserMode::admin; }
    std::shared_ptr<AIServiceProtocol> makeAIService(AIProvider provider) override;
    // A background workspace's agent answered: its workspace shows the unread mark.
    void markUnreadActivity(const QString& projectFolder) override;

    // Erases the settings, the stored secrets and the store files.
    static void factoryReset(SettingsStore& settings, const std::function<void()>& wipeSecrets, const QString& storeFolder);

signals:
    void workspaceMirrorChanged();
    void servicesChanged();
    void bridgeChanged();
    void relayChanged();

protected:
    void enableAnalyticsWritten() override;
    void layoutStyleWritten() override;
    void selectedProviderAssigned() override;

private:
    void openFirstWorkspace();
    void followActiveSessionManager();
    void importTemplateOntology(const QString& projectFolder);
    void makeCloudClient();
    void routeBridgeWithoutBrowser();
    void copyAttachmentsToWorkspace();
    QString projectDirectoryText() const { return m_projectDirectory.value_or(QString()); }

    AppEnvironmentParts m_parts;
    std::unique_ptr<WorkspaceManagerLink> m_workspaceManager;
    std::unique_ptr<RoutineSchedulerService> m_routineScheduler;
    std::unique_ptr<AnalyticsService> m_analytics;
    std::unique_ptr<AIServiceProtocol> m_aiService;
    std::unique_ptr<AIConfigurationLink> m_aiConfiguration;
    std::unique_ptr<MemoryServiceLink> m_memoryService;
    std::unique_ptr<BrowserBridgeServer> m_bridge;
    PanelServiceLink* m_bridgePanels = nullptr;
    std::unique_ptr<BridgeCommandRouter> m_bridgeRouter;
    std::unique_ptr<MobileRelayServerLink> m_relayServer;
    std::unique_ptr<MobileRelayHandlerLink> m_relayHandler;
    std::unique_ptr<CloudRelayClientLink> m_cloudClient;

    AgentSessionManagerInterface* m_agentSessionManager = nullptr;
    QPointer<QObject> m_agentSessionManagerObject;
    std::optional<QString> m_projectDirectory;
    QStringList m_pendingAttachments;
    QVariant m_mcpConflict;
    bool m_showMCPConflictAlert = false;

    bool m_isSwitchingProvider = false;
    qint64 m_serviceGeneration = 0;
    std::optional<AIProvider> m_lastBuiltProvider;
    bool m_isInitialized = false;
};

} // namespace velmo
