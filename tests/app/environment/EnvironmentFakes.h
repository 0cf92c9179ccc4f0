#pragma once
// Stand-ins for the services the environment drives, recording what they are asked.
#include "agents/providers/AIConfigurationService.h"
#include "agents/providers/AIServiceProtocol.h"
#include "core/SettingsStore.h"
#include "app/environment/AppEnvironment.h"
#include "shell/PanelServiceLink.h"
#include "bridge/BrowserBridgeDelegate.h"
#include "bridge/BrowserBridgeServer.h"
#include "organization/AgentSessionManagerInterface.h"
#include "organization/WorkspaceEnvironment.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>

namespace velmo::test {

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

class FakeConfiguration : public AIConfigurationServiceProtocol {
public:
    FakeConfiguration(AIProvider provider, QStringList* events, int delayMs = 0)
        : m_provider(provider), m_events(events), m_delayMs(delayMs) {}
    ~FakeConfiguration() override { m_events->append(QStringLiteral("delete configuration ") + rawValue(m_provider)); }
    AIProvider provider() const override { return m_provider; }
    QCoro::Task<ConfigurationFailure> verifyConfiguration() override
    {
        m_events->append(QStringLiteral("verify"));
        if (m_delayMs > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
            m_events->append(QStringLiteral("verified ") + rawValue(m_provider));
        }
        co_return std::nullopt;
    }

private:
    AIProvider m_provider;
    QStringList* m_events;
    int m_delayMs = 0;
};

class FakeSessionManager : public QObject, public AgentSessionManagerInterface {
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
    QCoro::Task<> initializeDefaultAgent(std::optional<QString>) override { co_return; }
    void stopFileWatcher() override {}
    QList<RoutineExecution*> activeExecutions() const override { return {}; }
    void tearDownThreads() override { m_events->append(QStringLiteral("tearDownThreads")); }
    void setSelectedExecutionId(const std::optional<QUuid>&) override {}
    QCoro::Task<> dispatchRoutine(Routine) override { co_return; }
    void stopAllAIProcesses() override { m_events->append(QStringLiteral("stopAllAIProcesses")); }
    void resetProcessGate() override { m_events->append(QStringLiteral("resetProcessGate")); }
    RoutineExecution* activeExecution() const override { return nullptr; }

private:
    QStringList* m_events;
};

// The projects' MCP check: a conflict in the listed folders, no remembered choice.
class FakeResolver : public MCPConflictResolver {
public:
    explicit FakeResolver(QStringList* events) : events(events) {}
    std::optional<QVariant> detectMCPConflict(const QString& projectFolder) override
    {
        events->append(QStringLiteral("detectMCPConflict"));
        if (!conflictFolders.contains(projectFolder))
            return std::nullopt;
        return QVariant(projectFolder + QStringLiteral("/.mcp.json"));
    }
    std::optional<bool> savedMCPConflictChoice(const QVariant&) override { return std::nullopt; }
    void resolveMCPConflict(const QVariant&, bool velmoOnly) override
    {
        events->append(QStringLiteral("resolveMCPConflict %1").arg(velmoOnly));
    }
    void saveMCPConflictChoice(bool, const QVariant&) override {}

    QStringList* events;
    QStringList conflictFolders;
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
    void createPanels(PanelEnvironment*, ObjectStore*) override { created = true; events->append(QStringLiteral("createPanels")); }
    void createBrowserPanel() override { browser = std::make_unique<FakeBrowserController>(); events->append(QStringLiteral("createBrowserPanel")); }
    void showPanels() override { events->append(QStringLiteral("showPanels")); }
    void hidePanels() override { events->append(QStringLiteral("hidePanels")); }
    void showBrowserPanel() override {}
    void focusChatPanel() override { events->append(QStringLiteral("focusChatPanel")); }
    std::optional<QRect> visibleChatPanelFrame() const override { return chatFrame; }
    BrowserBridgeDelegate* browserController() const override { return browser.get(); }
    void attachBridgeServer(BrowserBridgeServer* server) override { attached = server; }
    int softResetBrowserTabs() override { events->append(QStringLiteral("softResetBrowserTabs")); return 2; }
    void retireBrowserTabs(const QString& threadId) override { events->append(QStringLiteral("retire ") + threadId); }
    void teardown() override { events->append(QStringLiteral("panels teardown")); }
    QWindow* chatWindow() const override { return chat; }

    QStringList* events;
    QWindow* chat = nullptr;
    bool created = false;
    std::unique_ptr<FakeBrowserController> browser;
    BrowserBridgeServer* attached = nullptr;
    std::optional<QRect> chatFrame;
};

// A temporary home for one environment: settings, store folder and fakes
// behind the real workspace manager.
struct EnvironmentFixture {
    // Services the environment replaced stop on a later turn and write into
    // `events`: they run now, while it still exists.
    ~EnvironmentFixture() { QCoreApplication::sendPostedEvents(); }

    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    QStringList events;
    FakeResolver resolver{&events};
    bool toolInstalled = true;
    // How long each configuration check takes.
    int verifyDelayMs = 0;
    QStringList launchArguments;
    // Chimes played for finished turns.
    int completionSounds = 0;
    // The demo recorder's capture; the real display capture when empty.
    std::function<std::unique_ptr<CaptureEngine>()> makeCaptureEngine;

    AppEnvironmentParts parts();
    std::unique_ptr<AppEnvironment> make() { return std::make_unique<AppEnvironment>(parts()); }
    QString storeFolder() const { return dir.filePath(QStringLiteral("data")); }
    // A project folder that exists, inside the temporary home.
    QString folder(const QString& name) const;
};

} // namespace velmo::test
