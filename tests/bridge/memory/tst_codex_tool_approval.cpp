// A Codex agent in the default mode (no bypass) reaches the app's own tools:
// the real `codex exec` runs the bundled MCP script, which reaches the app's
// bridge and memory store. A tool of another MCP server is still refused.
// The app's server is there in the first turn even when it starts slowly.
#include "MemoryStoreFixture.h"
#include "agents/providers/CodexService.h"
#include "agents/providers/FakeModelServer.h"
#include "agents/providers/TurnCollector.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeServer.h"
#include "bridge/memory/MemoryCommandExecutor.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <qcoro/qcorotask.h>

using namespace velmo;
using Type = AIMessage::MessageType;

class TestCodexToolApproval : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultModeReachesTheAppsTools_data();
    void defaultModeReachesTheAppsTools();
    void memoryWriteLandsInTheStore();
    void aSlowlyStartingServerServesTheFirstTurn();

private:
    // Codex's configuration in `home`: the fake model, the app's server run
    // by `velmoCommand` and another server.
    void writeCodexConfig(const QString& home, const QString& velmoCommand);
    // The tool's answer as the agent received it, from one turn on `prompt`.
    QString toolAnswer(const QString& prompt, const QString& codexHome);
    QString toolAnswer(const QString& prompt) { return toolAnswer(prompt, m_codexHome.path()); }

    test::FakeModelServer m_model;
    test::MemoryStoreFixture m_memory;
    std::unique_ptr<BrowserBridgeServer> m_bridge;
    std::unique_ptr<BridgeCommandRouter> m_router;
    QTemporaryDir m_project;
    QTemporaryDir m_codexHome;
    QString m_script;
};

void TestCodexToolApproval::initTestCase()
{
    const QString codex = test::realTool("codex");
    if (codex.isEmpty())
        QFAIL("the real codex is not installed: run scripts/setup (npm ci in tests/tools)");
    m_script = test::buildDir() + "/resources/mcp-server/velmo-mcp.mjs";
    QVERIFY2(QFile::exists(m_script), "the bundled MCP script is built");
    QVERIFY(m_model.start());
    QVERIFY(m_memory.open());

    m_bridge = std::make_unique<BrowserBridgeServer>();
    m_router = std::make_unique<BridgeCommandRouter>(m_bridge.get());
    m_router->setMemoryHandler([this](const MemoryCommand& command, const std::optional<QString>& agentId,
                                      const std::optional<QString>& threadId) {
        return executeMemoryCommand(command, agentId, threadId, m_memory.service.get());
    });
    m_bridge->setDelegate(m_router.get());
    m_bridge->setListenPort(0); // the token goes to this test's own ~/.velmo
    m_bridge->start(false);
    QVERIFY(m_bridge->isRunning());

    QDir().mkpath(BaseAIService::managedBinDirectory());
    QFile::remove(BaseAIService::managedBinDirectory() + "/codex");
    QVERIFY(QFile::link(codex, BaseAIService::managedBinDirectory() + "/codex"));
    writeCodexConfig(m_codexHome.path(), "command = \"node\"\nargs = [\"" + m_script + "\"]");
}

void TestCodexToolApproval::writeCodexConfig(const QString& home, const QString& velmoCommand)
{
    QFile config(home + "/config.toml");
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString("model = \"gpt-5.1-codex\"\nmodel_provider = \"fake\"\n\n[model_providers.fake]\n"
                         "name = \"fake\"\nbase_url = \"%1/v1\"\nwire_api = \"responses\"\nenv_key = \"FAKE_API_KEY\"\n\n"
                         "[mcp_servers.velmo]\n%2\n"
                         "env = { VELMO_BRIDGE_PORT = \"%3\", HOME = \"%4\" }\n\n"
                         "[mcp_servers.other]\ncommand = \"node\"\nargs = [\"%5\"]\n")
                     .arg(m_model.baseUrl(), velmoCommand, QString::number(m_bridge->port()), QDir::homePath(),
                          test::toolsFolder() + "/fake-mcp-server.mjs")
                     .toUtf8());
}

QString TestCodexToolApproval::toolAnswer(const QString& prompt, const QString& codexHome)
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", QDir::homePath());
    environment.insert("CODEX_HOME", codexHome);
    environment.insert("FAKE_API_KEY", "fake");
    CodexService service;
    service.setProcessEnvironment(environment);
    service.agentId = "eng/ann";
    service.agentName = "Ann";
    service.threadId = "thread-approval";
    const bool allowAllPermissions = false;
    if (QCoro::waitFor(service.start(std::nullopt, m_project.path(), allowAllPermissions, {})) != AIServiceFailure{})
        return QStringLiteral("<start failed>");
    auto stream = service.messageStream();
    if (QCoro::waitFor(service.sendMessage(prompt)) != AIServiceFailure{})
        return QStringLiteral("<send failed>");
    const QList<AIMessage> turn = test::untilResult(stream);
    service.stop();
    for (const AIMessage& message : turn) {
        if (message.toolResultId)
            return message.content;
    }
    return QStringLiteral("<no tool result>");
}

void TestCodexToolApproval::defaultModeReachesTheAppsTools_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("answerStart");
    QTest::newRow("read: the meta ontology") << "[[mcp:memory_get_meta_ontology {}]]" << "{";
    QTest::newRow("write: redirect to another agent")
        << R"([[mcp:RedirectToAgent {"target":"eng/bob","context":"Fix the build"}]])" << "Redirected to eng/bob.";
    // Codex runs a tool that neither destroys nor reaches the open world
    // without asking; these two only run because the app approves its server.
    QTest::newRow("open world: browse")
        << R"([[mcp:browser_navigate {"url":"https://example.com"}]])" << "WebView not ready";
    QTest::newRow("destructive: delete an entity")
        << R"([[mcp:memory_delete_entity {"id":"no-such-entity"}]])" << "rejected: ";
    QTest::newRow("another server's tool is refused")
        << "[[mcp:other/echo]]" << "MCP tool call requires approval";
}

void TestCodexToolApproval::defaultModeReachesTheAppsTools()
{
    QFETCH(QString, prompt);
    QFETCH(QString, answerStart);
    const QString answer = toolAnswer(prompt);
    QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    // The model received the tool's answer.
    const QJsonArray requests = m_model.requests();
    QVERIFY(QJsonDocument(requests.last().toObject()).toJson().contains(answerStart.left(20).toUtf8()));
}

void TestCodexToolApproval::memoryWriteLandsInTheStore()
{
    const QString answer = toolAnswer(
        R"([[mcp:memory_register_entity {"typeName":"agent","attributesJSON":"{\"agent_id\":\"eng/ann\",\"name\":\"Ann\"}","labels":["codex"]}]])");
    const QJsonObject written = QJsonDocument::fromJson(answer.toUtf8()).object();
    const QString id = written.value("id").toString();
    QVERIFY2(!id.isEmpty(), qPrintable(answer));
    const auto stored = m_memory.service->getEntity(id);
    QVERIFY(stored && stored->isLive());
    const QList<MemoryWriteTransaction> audit = m_memory.service->auditEntity(id);
    QCOMPARE(audit.size(), 1);
    QCOMPARE(audit.first().agentId, QStringLiteral("eng/ann"));
}

// Codex starts a turn without a server that is still starting; the app's
// server takes seconds to start on a busy machine.
void TestCodexToolApproval::aSlowlyStartingServerServesTheFirstTurn()
{
    QTemporaryDir slowHome;
    writeCodexConfig(slowHome.path(), "command = \"sh\"\nargs = [\"-c\", \"sleep 3; exec node '" + m_script + "'\"]");
    const QString answer = toolAnswer("[[mcp:memory_get_meta_ontology {}]]", slowHome.path());
    QVERIFY2(answer.startsWith("{"), qPrintable(answer));
}

VELMO_TEST_MAIN(TestCodexToolApproval)
#include "tst_codex_tool_approval.moc"
