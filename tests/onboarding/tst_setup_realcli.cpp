// The setup flow with the real `claude` (npm, pinned) offline: a fresh HOME,
// the fake model server's API key, the tool found in Velmo's own bin folder,
// signed in, the MCP server registered as `claude mcp get velmo` reads it, a
// layout chosen and the hand-off reached.
#include "SetupFakes.h"
#include "agents/providers/ClaudeConfigService.h"
#include "agents/providers/ClaudeService.h"
#include "agents/providers/FakeModelServer.h"
#include "agents/providers/MCPServerInstaller.h"
#include "onboarding/SetupViewModel.h"
#include "onboarding/CLIAuthSignIn.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

namespace {

using K = SetupState::Kind;

// The onboarding's view of the real services, as the app wires them.
class ClaudeTool : public SetupAgentTool {
public:
    explicit ClaudeTool(const QProcessEnvironment& environment) : m_service(std::make_shared<ClaudeService>())
    {
        m_service->setProcessEnvironment(environment);
    }
    AIProvider provider() const override { return AIProvider::claude; }
    QCoro::Task<bool> checkInstallation() override
    {
        std::shared_ptr<ClaudeService> service = m_service;
        co_return co_await service->checkInstallation();
    }
    std::optional<QString> binaryPath() const override { return m_service->binaryPath(); }

private:
    std::shared_ptr<ClaudeService> m_service;
};

class ClaudeConfigurator : public SetupConfigurator {
public:
    explicit ClaudeConfigurator(const QProcessEnvironment& environment)
        : m_service(std::make_shared<ClaudeConfigService>(environment))
    {}
    QCoro::Task<std::optional<QString>> verifyConfiguration() override
    {
        std::shared_ptr<ClaudeConfigService> service = m_service;
        const ConfigurationFailure failure = co_await service->verifyConfiguration();
        if (failure)
            co_return describe(*failure);
        co_return std::nullopt;
    }

private:
    std::shared_ptr<ClaudeConfigService> m_service;
};

} // namespace

class TestSetupRealCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void foundSignedInRegisteredAndHandedOff();
    void withoutAKeyTheFlowWaitsAtSignIn();

private:
    QProcessEnvironment environment(bool withKey = true) const;
    static SetupViewModelParts parts(FakeHost& host, const QProcessEnvironment& environment);

    QString m_claude;
    FakeModelServer m_server;
    QTemporaryDir m_resources;
};

void TestSetupRealCli::initTestCase()
{
    m_claude = realTool("claude");
    if (m_claude.isEmpty())
        QFAIL("the real claude is not installed: run scripts/setup (npm ci in tests/tools)");
    QVERIFY(m_server.start());
    // The test's own HOME is fresh; the tool is found where Velmo installs it.
    QVERIFY(QDir().mkpath(BaseAIService::managedBinDirectory()));
    QVERIFY(QFile::link(m_claude, BaseAIService::managedBinDirectory() + "/claude"));
    // A stand-in for the MCP server script among the app's resources.
    QVERIFY(QDir().mkpath(m_resources.filePath("mcp-server")));
    QFile script(m_resources.filePath("mcp-server/velmo-mcp.mjs"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("// stand-in\n");
    script.close();
    qputenv("VELMO_RESOURCE_DIR", m_resources.path().toUtf8());
}

QProcessEnvironment TestSetupRealCli::environment(bool withKey) const
{
    QProcessEnvironment environment;
    environment.insert("HOME", QDir::homePath());
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("BROWSER", "/bin/true");
    environment.insert("ANTHROPIC_BASE_URL", m_server.baseUrl());
    if (withKey)
        environment.insert("ANTHROPIC_API_KEY", "sk-fake-key");
    environment.insert("DISABLE_AUTOUPDATER", "1");
    environment.insert("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
    return environment;
}

SetupViewModelParts TestSetupRealCli::parts(FakeHost& host, const QProcessEnvironment& environment)
{
    SetupViewModelParts parts;
    parts.agentTool = std::make_shared<ClaudeTool>(environment);
    parts.configurator = std::make_shared<ClaudeConfigurator>(environment);
    parts.host = &host;
    parts.downloader = std::make_shared<FakeDownloader>();
    parts.signIn = std::make_shared<CLIAuthSignIn>(environment);
    parts.clock = std::make_shared<RealSetupClock>();
    return parts;
}

void TestSetupRealCli::foundSignedInRegisteredAndHandedOff()
{
    FakeHost host;
    SetupViewModel model(parts(host, environment()));

    model.begin();
    QTRY_COMPARE_WITH_TIMEOUT(model.stateName(), QStringLiteral("layoutHotkeys"), 120000);
    QVERIFY(model.existingCLIDetected());
    QCOMPARE(model.agentTool()->binaryPath(), std::optional<QString>(BaseAIService::managedBinDirectory() + "/claude"));
    QVERIFY(model.canOpenLogin());
    const QString log = model.terminalOutput();
    QVERIFY2(log.contains("Signed in.") && log.contains("VELMO agent configured."), qPrintable(log));
    QVERIFY(host.events().contains("setup-cli-detected"));
    QVERIFY(host.events().contains("setup-mcp-configured"));
    QVERIFY(!host.events().contains("setup-auth-skipped"));

    // Claude itself reads the registration back.
    QProcess get;
    get.setProcessEnvironment(environment());
    get.setWorkingDirectory(QDir::homePath());
    get.setStandardInputFile(QProcess::nullDevice());
    get.start(m_claude, {"mcp", "get", "velmo"});
    QVERIFY(get.waitForFinished(60000));
    const QString output = QString::fromUtf8(get.readAllStandardOutput() + get.readAllStandardError());
    QVERIFY2(get.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(MCPServerInstaller::installedScriptPath()), qPrintable(output));
    QVERIFY2(output.contains("stdio"), qPrintable(output));

    model.setSelectedPanelLayout(PanelLayout::compact);
    model.setSelectedLayoutStyle(LayoutStyle::matrix);
    model.proceedToHandoff();
    QCOMPARE(model.state(), SetupState::of(K::handoff));
    QCOMPARE(host.layout, PanelLayout::compact);
    QCOMPARE(host.style, LayoutStyle::matrix);
    QVERIFY(host.events().contains("setup-handoff-step"));
}

void TestSetupRealCli::withoutAKeyTheFlowWaitsAtSignIn()
{
    FakeHost host;
    SetupViewModel model(parts(host, environment(false)));
    model.begin();
    QTRY_COMPARE_WITH_TIMEOUT(model.stateName(), QStringLiteral("authenticating"), 60000);
    QVERIFY(model.canOpenLogin());
    QVERIFY(model.terminalOutput().contains("Not signed in"));
    QVERIFY(!host.events().contains("setup-mcp-configured"));
    model.shutdown();
}

VELMO_TEST_MAIN(TestSetupRealCli)
#include "tst_setup_realcli.moc"
