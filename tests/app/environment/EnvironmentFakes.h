#pragma once
// Stand-ins for the services the environment drives, recording what they are asked.
#include "agents/providers/AIServiceProtocol.h"
#include "core/SettingsStore.h"
#include "app/environment/AgentWorkControl.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/PanelServiceLink.h"
#include "bridge/BrowserBridgeDelegate.h"
#include "bridge/BrowserBridgeServer.h"
#include "organization/AgentSessionManagerInterface.h"

#include <QTemporaryDir>

namespace velmo::test {

// Every "[Channel] message" line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    static QStringList& lines();
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    int indexOf(const QString& text) const;

private:
    QtMessageHandler m_previous;
};

class FakeAIService : public AIServiceProtocol {
public:
    FakeAIService(AIProvider provider, bool installed, QStringList* events)
        : m_provider(provider), m_installed(installed), m_events(events) {}
    AIProvider provider() const override { return m_provider; }
    AIServiceStatus status() const override { return AIServiceStatus::installed(); }
    bool isRunning() const override { return false; }
    std::optional<QString> currentSessionId() const override { return std::nullopt; }
    std::optional<QString> binaryPath() const override { return std::nullopt; }
    std::shared_ptr<AIMessageStream> messageStream() override { return nullptr; }
    QCoro::Task<bool> checkInstallation() override
    {
        m_events->append(QStringLiteral("check ") + rawValue(m_provider));
        co_return m_installed;
    }
    QCoro::Task<AIServiceFailure> start(std::optional<QString>, QString, bool, AISessionOptions) override { co_return std::nullopt; }
    QCoro::Task<AIServiceFailure> sendMessage(QString) override { co_return std::nullopt; }
    QCoro::Task<AIServiceFailure> sendToolResult(QString, QString, bool) override { co_return std::nullopt; }
    QCoro::Task<AIServiceFailure> restart(AISessionOptions) override { co_return std::nullopt; }
    AISessionOptions currentOptions() const override { return AISessionOptions::defaults(); }
    void stop() override { m_events->append(QStringLiteral("stop ") + rawValue(m_provider)); }

private:
    AIProvider m_provider;
    bool m_installed;
    QStringList* m_events;
};

class FakeConfiguration : public AIConfigurationLink {
public:
    explicit FakeConfiguration(QStringList* events) : m_events(events) {}
    QCoro::Task<std::optional<QString>> verifyConfiguration() override
    {
        m_events->append(QStringLiteral("verify"));
        co_return std::nullopt;
    }

private:
    QStringList* m_events;
};

class FakeSessionManager : public QObject, public AgentSessionManagerInterface, public AgentWorkControl {
public:
    explicit FakeSessionManager(QStringList* events) : m_events(events) {}
    QObject* asObject() override { return this; }
    std::optional<Template> organization() const override { return std::nullopt; }
    QList<Agent> agents() const override { return {}; }
    ModelContext* modelContext() const override { return nullptr; }
    void setModelContext(ModelContext*) override {}
    std::optional<QString> projectDirectoryURL() const override { return std::nullopt; }
    void setProjectDirectoryURL(const std::optional<QString>&) override {}
    void loadOrganization(const QString&) override {}
    QCoro::Task<> initializeDefaultAgent() override { co_return; }
    void stopFileWatcher() override {}
    QList<RoutineExecution*> activeExecutions() const override { return {}; }
    void tearDownThreads() override {}
    void setSelectedExecutionId(const std::optional<QUuid>&) override {}
    QCoro::Task<> dispatchRoutine(Routine) override { co_return; }
    void stopAllAIProcesses() override { m_events->append(QStringLiteral("stopAllAIProcesses")); }
    void resetProcessGate() override { m_events->append(QStringLiteral("resetProcessGate")); }
    RoutineExecution* activeExecution() const override { return nullptr; }

private:
    QStringList* m_events;
};

class FakeWorkspaceManager;

class FakeWorkspace : public OrgWorkspaceLink {
public:
    FakeWorkspace(FakeWorkspaceManager* manager, int index, std::optional<QString> folder);
    int index() const override { return m_index; }
    std::optional<QString> projectDirectory() const override { return folder; }
    std::optional<QByteArray> bookmarkData() const override { return bookmark; }
    bool hasAgentSessionManager() const override { return sessions != nullptr; }
    void setPendingAttachments(const QStringList& paths) override { attachments = paths; }
    void setProjectDirectory(const QString& path) override;
    void initializeAgentSessions(ModelContext* context) override;
    void activate(ModelContext* context) override;
    void checkMCPConflict() override;
    void resolveMCPConflict(bool useVelmoOnly) override;
    void teardown() override;

    std::optional<QString> folder;
    std::optional<QByteArray> bookmark;
    QStringList attachments;
    std::unique_ptr<FakeSessionManager> sessions;
    bool conflict = false;

private:
    FakeWorkspaceManager* m_manager;
    int m_index;
};

class FakeWorkspaceManager : public WorkspaceManagerLink {
public:
    explicit FakeWorkspaceManager(QStringList* events) : events(events) {}
    bool isMultiOrgEnabled() const override { return multiOrg; }
    OrgWorkspaceLink* activeWorkspace() const override { return active; }
    QList<OrgWorkspaceLink*> workspaces() const override;
    void setEnvironment(AppEnvironment* environment) override { this->environment = environment; }
    void setModelContext(ModelContext* context) override { this->context = context; }
    bool restoreWorkspaces() override;
    bool createInitialWorkspaceFromBookmark(const QByteArray& bookmark) override;
    void createInitialWorkspace(const std::optional<QString>& folder) override;
    void workspaceDidChange(OrgWorkspaceLink* workspace) override;
    void switchToWorkspace(OrgWorkspaceLink* workspace) override;
    void teardownAll() override { events->append(QStringLiteral("teardownAll")); }
    void apply(FakeWorkspace* workspace);

    QStringList* events;
    bool multiOrg = true;
    QStringList savedList; // folders of a saved workspace list
    QByteArray resolvableBookmark;
    AppEnvironment* environment = nullptr;
    ModelContext* context = nullptr;
    std::vector<std::unique_ptr<FakeWorkspace>> list;
    FakeWorkspace* active = nullptr;
};

class FakeBrowserController : public BrowserBridgeDelegate {
public:
    void bridgeDidReceiveMessage(const BrowserMessage&) override {}
    void bridgeConnectionStateChanged(bool) override {}
};

class FakePanels : public PanelServiceLink {
public:
    explicit FakePanels(QStringList* events) : events(events) {}
    bool hasChatPanel() const override { return created; }
    bool hasProjectPanel() const override { return created; }
    bool hasBrowserPanel() const override { return browser != nullptr; }
    void createPanels(AppEnvironment*, ObjectStore*) override { created = true; events->append(QStringLiteral("createPanels")); }
    void createBrowserPanel() override { browser = std::make_unique<FakeBrowserController>(); events->append(QStringLiteral("createBrowserPanel")); }
    void showPanels() override { events->append(QStringLiteral("showPanels")); }
    void hidePanels() override { events->append(QStringLiteral("hidePanels")); }
    void showBrowserPanel() override {}
    void focusChatPanel() override { events->append(QStringLiteral("focusChatPanel")); }
    BrowserBridgeDelegate* browserController() const override { return browser.get(); }
    void attachBridgeServer(BrowserBridgeServer* server) override { attached = server; }
    int softResetBrowserTabs() override { events->append(QStringLiteral("softResetBrowserTabs")); return 2; }
    void teardown() override { events->append(QStringLiteral("panels teardown")); }

    QStringList* events;
    bool created = false;
    std::unique_ptr<FakeBrowserController> browser;
    BrowserBridgeServer* attached = nullptr;
};

class FakeRelayFactory : public MobileRelayFactory {
public:
    explicit FakeRelayFactory(QStringList* events) : events(events) {}
    class Server : public MobileRelayServerLink {
    public:
        explicit Server(QStringList* e) : events(e) {}
        void start(bool) override { events->append(QStringLiteral("relay server start")); }
        void stop() override { events->append(QStringLiteral("relay server stop")); }
        quint16 port() const override { return 9877; }
        QString connectionToken() const override { return QStringLiteral("ABC234"); }
        QStringList* events;
    };
    class Handler : public MobileRelayHandlerLink {
    public:
        explicit Handler(QStringList* e) : events(e) {}
        void setConnectionToken(const QString& token) override { events->append(QStringLiteral("token ") + token); }
        void setCloudRelayClient(CloudRelayClientLink*) override {}
        void broadcastThemeChanged(LayoutStyle style) override { events->append(QStringLiteral("theme ") + rawValue(style)); }
        QStringList* events;
    };
    class Client : public CloudRelayClientLink {
    public:
        explicit Client(QStringList* e) : events(e) {}
        void setHandler(MobileRelayHandlerLink*) override {}
        void connect() override { events->append(QStringLiteral("cloud connect")); }
        void disconnect() override { events->append(QStringLiteral("cloud disconnect")); }
        QStringList* events;
    };
    std::unique_ptr<MobileRelayServerLink> makeServer() override { return std::make_unique<Server>(events); }
    std::unique_ptr<MobileRelayHandlerLink> makeHandler(AppEnvironment*, MobileRelayServerLink*) override
    {
        return std::make_unique<Handler>(events);
    }
    std::unique_ptr<CloudRelayClientLink> makeCloudClient() override { return std::make_unique<Client>(events); }
    QStringList* events;
};

// A temporary home for one environment: settings, store folder and fakes.
struct EnvironmentFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    QStringList events;
    FakeWorkspaceManager* workspaces = nullptr;
    bool toolInstalled = true;
    QStringList launchArguments;

    AppEnvironmentParts parts();
    std::unique_ptr<AppEnvironment> make() { return std::make_unique<AppEnvironment>(parts()); }
    QString storeFolder() const { return dir.filePath(QStringLiteral("data")); }
};

} // namespace velmo::test
