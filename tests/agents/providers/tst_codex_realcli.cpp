// The real `codex exec --json` (npm, pinned) driven through CodexService against
// the fake model server: two messages in one thread, prompts that must reach
// the model intact (a leading "-", shell text, over 128 KiB), identity passed
// to the MCP server, and stop during a slow answer.
#include "TurnCollector.h"
#include "FakeModelServer.h"
#include "agents/providers/CodexService.h"
#include "support/AwaitInto.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::test::untilResult;
using Type = AIMessage::MessageType;

namespace {

// The text of the last user input item of the last Responses request.
QString lastUserText(const QJsonArray& requests)
{
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        const QJsonObject request = requests.at(i).toObject();
        if (!request["path"].toString().endsWith("/responses"))
            continue;
        QString text;
        for (const QJsonValue& item : request["body"].toObject()["input"].toArray()) {
            if (item["role"].toString() != "user")
                continue;
            text.clear();
            for (const QJsonValue& block : item["content"].toArray())
                text += block["text"].toString();
        }
        return text;
    }
    return {};
}

// Processes whose process group is `group`.
QList<qint64> groupMembers(qint64 group)
{
    QList<qint64> members;
    QDirIterator it("/proc");
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat("/proc/" + name + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group)
            members.append(pid);
    }
    return members;
}

// A Codex configuration in `home` whose model server is at `baseUrl`.
bool writeConfig(const QString& home, const QString& baseUrl)
{
    QFile config(home + "/config.toml");
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QString("model = \"gpt-5.1-codex\"\nmodel_provider = \"fake\"\n\n[model_providers.fake]\n"
                         "name = \"fake\"\nbase_url = \"%1/v1\"\nwire_api = \"responses\"\nenv_key = \"FAKE_API_KEY\"\n\n"
                         "[mcp_servers.velmo]\ncommand = \"node\"\nargs = [\"%2\"]\n")
                     .arg(baseUrl, test::toolsFolder() + "/fake-mcp-server.mjs")
                     .toUtf8());
    return true;
}

// A loopback port nothing listens on now.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestCodexRealCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoMessagesInOneThread();
    void promptsReachTheModelIntact_data();
    void promptsReachTheModelIntact();
    void stopDuringASlowAnswerLeavesNoChild();
    void failedTurnFailsTheMessage();
    void mcpServerReceivesTheAgentsIdentity();
    void aTurnGoesOnWhileItsToolReconnects();

private:
    std::unique_ptr<CodexService> makeService(const QString& codexHome = {});
    test::FakeModelServer m_server;
    QTemporaryDir m_project;
    QTemporaryDir m_codexHome;
};

void TestCodexRealCli::initTestCase()
{
    const QString codex = test::realTool("codex");
    if (codex.isEmpty())
        QFAIL("the real codex is not installed: run scripts/setup (npm ci in tests/tools)");
    QVERIFY(m_server.start());
    QDir().mkpath(BaseAIService::managedBinDirectory());
    QFile::remove(BaseAIService::managedBinDirectory() + "/codex");
    QVERIFY(QFile::link(codex, BaseAIService::managedBinDirectory() + "/codex"));
    QVERIFY(writeConfig(m_codexHome.path(), m_server.baseUrl()));
}

std::unique_ptr<CodexService> TestCodexRealCli::makeService(const QString& codexHome)
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", QDir::homePath());
    environment.insert("CODEX_HOME", codexHome.isEmpty() ? m_codexHome.path() : codexHome);
    environment.insert("FAKE_API_KEY", "fake");
    auto service = std::make_unique<CodexService>();
    service->setProcessEnvironment(environment);
    service->agentId = "eng/ann";
    service->agentName = "Ann";
    service->threadId = "thread-1";
    return service;
}

void TestCodexRealCli::twoMessagesInOneThread()
{
    auto service = makeService();
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage("hello there")), AIServiceFailure{});
    QList<AIMessage> turn = untilResult(stream);
    QCOMPARE(turn.first().content, QString("Echo: hello there"));
    QCOMPARE(turn.last().type, Type::result);
    const auto firstSession = service->currentSessionId();
    QVERIFY(firstSession);

    QCOMPARE(QCoro::waitFor(service->sendMessage("[[shell:echo second-turn]]")), AIServiceFailure{});
    turn = untilResult(stream);
    QCOMPARE(turn.first().toolCalls.first().name, QString("Bash"));
    QVERIFY(turn.at(1).content.contains("second-turn"));
    QCOMPARE(turn.last().type, Type::result);
    QVERIFY(service->currentSessionId() != firstSession); // every message is a new Codex session
    QVERIFY(!stream->isFinished());
    service->stop();
    QVERIFY(stream->isFinished());
}

void TestCodexRealCli::promptsReachTheModelIntact_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("leading dash") << "-x --json";
    QTest::newRow("shell text") << "\"q\" 'single' $(touch pwned) `touch pwned2` $HOME \\ end\nsecond line";
    QTest::newRow("over 128 KiB") << QString("long ") + QString(140 * 1024, QLatin1Char('z'));
}

void TestCodexRealCli::promptsReachTheModelIntact()
{
    QFETCH(QString, prompt);
    auto service = makeService();
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage(prompt)), AIServiceFailure{});
    QCOMPARE(untilResult(stream).last().type, Type::result);
    QCOMPARE(lastUserText(m_server.requests()), prompt);
    QVERIFY(!QFile::exists(m_project.path() + "/pwned") && !QFile::exists(m_project.path() + "/pwned2"));
    service->stop();
}

void TestCodexRealCli::stopDuringASlowAnswerLeavesNoChild()
{
    auto service = makeService();
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    const int before = m_server.requests().size();
    auto sending = service->sendMessage("take your time [[slow]]");
    const qint64 group = service->processId();
    QVERIFY(group > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().size() > before, 60000); // the model is answering
    QVERIFY(!groupMembers(group).isEmpty());

    service->stop();
    const AIServiceFailure failure = QCoro::waitFor(sending);
    QVERIFY(failure);
    QCOMPARE(failure->kind, AIServiceError::Kind::stopped); // stopped, not a failure to send
    QVERIFY(stream->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(groupMembers(group).isEmpty(), 10000);
}

void TestCodexRealCli::failedTurnFailsTheMessage()
{
    auto service = makeService();
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    const AIServiceFailure failure = QCoro::waitFor(service->sendMessage("now [[fail]]"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, AIServiceError::Kind::failedToSend);
    const QList<AIMessage> turn = untilResult(stream);
    QCOMPARE(turn.first().type, Type::error);
    QVERIFY(turn.first().content.contains("Fake server refused the request"));
    // After the turn's end, the failed exit is reported on the stream too.
    const auto exitReport = QCoro::waitFor(stream->next());
    QVERIFY(exitReport);
    QCOMPARE(exitReport->type, Type::error);
    QVERIFY(service->isRunning());
    service->stop();
}

void TestCodexRealCli::mcpServerReceivesTheAgentsIdentity()
{
    auto service = makeService();
    // MCP calls need no approval only when the thread's mode bypasses them.
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), true, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage("call [[mcp:echo]]")), AIServiceFailure{});
    const QList<AIMessage> turn = untilResult(stream);
    QCOMPARE(turn.first().toolCalls.first().name, QString("echo"));
    QCOMPARE(turn.at(1).toolResultId, std::optional(turn.first().toolCalls.first().id));
    QCOMPARE(turn.at(1).content, QString("echo: ping from Ann"));
    service->stop();
}

// The model server is out of reach as the turn starts: the real `codex` says
// "Reconnecting..." and tries again. The notice is an error the turn goes on
// after; once the server is up the answer comes, then the turn's end, and the
// message has not failed.
void TestCodexRealCli::aTurnGoesOnWhileItsToolReconnects()
{
    QTemporaryDir home;
    const int port = freePort();
    QVERIFY(port > 0);
    QVERIFY(writeConfig(home.path(), QString("http://127.0.0.1:%1").arg(port)));
    auto service = makeService(home.path());
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    std::optional<AIServiceFailure> sent;
    awaitInto(service->sendMessage("hello again"), &sent);
    QTRY_VERIFY2_WITH_TIMEOUT(stream->hasPending() || sent, "the tool's notice that it reconnects", 60000);
    QVERIFY2(!sent, "the message ended before the model server came up");
    const AIMessage notice = *stream->takeNext();
    QCOMPARE(notice.type, Type::error);
    QVERIFY2(notice.content.startsWith("Reconnecting..."), qPrintable(notice.content));
    QVERIFY2(notice.turnGoesOn, "the notice that the tool reconnects ends the turn");

    test::FakeModelServer late;
    QVERIFY(late.start(port));
    const QList<AIMessage> turn = untilResult(stream);
    QCOMPARE(turn.first().content, QString("Echo: hello again"));
    QCOMPARE(turn.last().type, Type::result);
    QTRY_VERIFY_WITH_TIMEOUT(sent.has_value(), 30000);
    QCOMPARE(*sent, AIServiceFailure{});
    service->stop();
}

VELMO_TEST_MAIN(TestCodexRealCli)
#include "tst_codex_realcli.moc"

