// The whole road of an agent's memory command: the official MCP client runs
// the bundled script, which reaches the app's bridge; the bridge's router runs
// the command on the memory service and the write lands in the store.
#include "MemoryStoreFixture.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeServer.h"
#include "bridge/memory/MemoryCommandExecutor.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>

using namespace velmo;

class TestBridgeEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void agentDrivesMemoryThroughTheBridge();
};

void TestBridgeEndToEnd::agentDrivesMemoryThroughTheBridge()
{
    const QString script = test::buildDir() + QStringLiteral("/resources/mcp-server/velmo-mcp.mjs");
    QVERIFY2(QFile::exists(script), "the bundled MCP script is built");

    test::MemoryStoreFixture memory;
    QVERIFY(memory.open());
    BrowserBridgeServer server;
    BridgeCommandRouter router(&server);
    router.setMemoryHandler([&](const MemoryCommand& command, const std::optional<QString>& agentId,
                                const std::optional<QString>& threadId) {
        return executeMemoryCommand(command, agentId, threadId, memory.service.get());
    });
    server.setDelegate(&router);
    server.setListenPort(0); // the token goes to this test's own ~/.velmo
    server.start(false);
    QVERIFY(server.isRunning());

    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMO_SOURCE_DIR"), test::sourceDir());
    driver.setProcessEnvironment(environment);
    QSignalSpy finished(&driver, &QProcess::finished);
    driver.start(QStringLiteral("node"), {test::sourceDir() + QStringLiteral("/tests/bridge/memory/e2e-driver.mjs"),
                                          script, QString::number(server.port())});
    QVERIFY(finished.wait(60000));
    QVERIFY2(driver.exitCode() == 0, driver.readAllStandardError().constData());
    const QJsonObject results = QJsonDocument::fromJson(driver.readAllStandardOutput()).object();

    QVERIFY(results.value("toolCount").toInt() > 12);
    const QJsonObject registered = results.value("registered").toObject();
    QVERIFY2(!registered.value("isError").toBool(), qPrintable(registered.value("text").toString()));
    const QJsonObject written = QJsonDocument::fromJson(registered.value("text").toString().toUtf8()).object();
    const QString id = written.value("id").toString();
    QVERIFY(!id.isEmpty());

    const QJsonObject queried =
        QJsonDocument::fromJson(results.value("queried").toObject().value("text").toString().toUtf8()).object();
    QCOMPARE(queried.value("count").toInt(), 1);
    QCOMPARE(queried.value("entities").toArray().first().toObject().value("id").toString(), id);

    const QJsonObject entity =
        QJsonDocument::fromJson(results.value("entity").toObject().value("text").toString().toUtf8()).object();
    QCOMPARE(entity.value("attributes").toObject().value("name").toString(), QStringLiteral("Scout"));
    QCOMPARE(entity.value("created_by").toString(), QStringLiteral("e2e/agent"));

    QVERIFY(results.value("missing").toObject().value("isError").toBool());
    QVERIFY(results.value("missing").toObject().value("text").toString().startsWith("not_found: "));
    QCOMPARE(results.value("page").toObject().value("text").toString(), QStringLiteral("WebView not ready"));

    // The write and its transaction are in the store, stamped with the agent and thread.
    const auto stored = memory.service->getEntity(id);
    QVERIFY(stored && stored->isLive());
    const QList<MemoryWriteTransaction> audit = memory.service->auditEntity(id);
    QCOMPARE(audit.size(), 1);
    QCOMPARE(audit.first().id, written.value("txn_id").toString());
    QCOMPARE(audit.first().operation, QStringLiteral("register_entity"));
    QCOMPARE(audit.first().agentId, QStringLiteral("e2e/agent"));
    QCOMPARE(audit.first().executionId, QStringLiteral("thread-e2e"));
    QVERIFY(audit.first().isAccepted());
}

VELMO_TEST_MAIN(TestBridgeEndToEnd)
#include "tst_bridge_end_to_end.moc"
