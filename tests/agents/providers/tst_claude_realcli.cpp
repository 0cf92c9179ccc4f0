// The real `claude` (npm, pinned) driven through ClaudeService against the fake
// model server on loopback: turns on one process, tool use, stop and resume,
// prompts that must reach the model unchanged, and the MCP registration as
// `claude mcp get` reads it.
#include "TurnCollector.h"
#include "FakeModelServer.h"
#include "agents/providers/ClaudeConfigService.h"
#include "agents/providers/ClaudeService.h"
#include "agents/providers/MCPServerInstaller.h"
#include "agents/providers/ThreadTitleGenerator.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::test::untilResult;
using Type = AIMessage::MessageType;

namespace {

// Messages up to and including the turn's result (or the stream's end).
std::optional<AIMessage> findType(const QList<AIMessage>& messages, Type type)
{
    for (const AIMessage& m : messages)
        if (m.type == type)
            return m;
    return std::nullopt;
}

// The texts of the user turns of the last Messages request.
QStringList lastUserTexts(const QJsonArray& requests)
{
    QStringList texts;
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        const QJsonObject request = requests.at(i).toObject();
        if (!request["path"].toString().endsWith("/messages"))
            continue;
        for (const QJsonValue& message : request["body"].toObject()["messages"].toArray()) {
            if (message["role"].toString() != "user")
                continue;
            const QJsonValue content = message["content"];
            if (content.isString())
                texts << content.toString();
            for (const QJsonValue& block : content.toArray())
                if (block["type"].toString() == "text" && !block["text"].toString().startsWith("<system-reminder>"))
                    texts << block["text"].toString();
        }
        break;
    }
    return texts;
}

} // namespace

class TestClaudeRealCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void conversationOnOneProcessThenStopAndResume();
    void toolUseAndItsResult();
    void notLoggedIn();
    void mcpRegistrationIsReadByClaude();
    void oneShotTitleRunsWithoutTools();
    void oneShotRunOfAPromptTooLongForTheCommandLine();

private:
    std::unique_ptr<ClaudeService> makeService(bool withKey = true);
    test::FakeModelServer m_server;
    QTemporaryDir m_project;
};

void TestClaudeRealCli::initTestCase()
{
    const QString claude = test::realTool("claude");
    if (claude.isEmpty())
        QFAIL("the real claude is not installed: run scripts/setup (npm ci in tests/tools)");
    QVERIFY(m_server.start());
    QDir().mkpath(BaseAIService::managedBinDirectory());
    QFile::remove(BaseAIService::managedBinDirectory() + "/claude");
    QVERIFY(QFile::link(claude, BaseAIService::managedBinDirectory() + "/claude"));
    QFile hello(m_project.path() + "/hello.txt");
    QVERIFY(hello.open(QIODevice::WriteOnly));
    hello.write("hello from file\n");
}

std::unique_ptr<ClaudeService> TestClaudeRealCli::makeService(bool withKey)
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", QDir::homePath());
    environment.insert("ANTHROPIC_BASE_URL", m_server.baseUrl());
    environment.insert("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
    environment.insert("DISABLE_AUTOUPDATER", "1");
    if (withKey)
        environment.insert("ANTHROPIC_API_KEY", "sk-fake-key");
    auto service = std::make_unique<ClaudeService>();
    service->setProcessEnvironment(environment);
    service->agentId = "eng/ann";
    service->agentName = "Ann";
    service->threadId = "thread-1";
    return service;
}

void TestClaudeRealCli::conversationOnOneProcessThenStopAndResume()
{
    auto service = makeService();
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    const qint64 pid = service->processId();

    QCOMPARE(QCoro::waitFor(service->sendMessage("hello there")), AIServiceFailure{});
    QList<AIMessage> turn = untilResult(stream);
    QCOMPARE(findType(turn, Type::assistant)->content, QString("Echo: hello there"));
    QCOMPARE(turn.last().type, Type::result);
    QVERIFY(turn.last().costUsd.has_value());

    const QString adversarial = "-x \"quoted\" 'single' $(touch pwned) `touch pwned2` \\ end\nsecond line";
    QCOMPARE(QCoro::waitFor(service->sendMessage(adversarial)), AIServiceFailure{});
    turn = untilResult(stream);
    QCOMPARE(turn.last().type, Type::result);
    QCOMPARE(service->processId(), pid); // one process for the whole thread
    QCOMPARE(lastUserTexts(m_server.requests()).last(), adversarial);
    QVERIFY(!QFile::exists(m_project.path() + "/pwned") && !QFile::exists(m_project.path() + "/pwned2"));

    const std::optional<QString> session = service->currentSessionId();
    QVERIFY(session && !session->isEmpty());
    service->stop();
    QVERIFY(stream->isFinished());
    QVERIFY(!service->isRunning());

    QCOMPARE(QCoro::waitFor(service->start(session, m_project.path(), false, {})), AIServiceFailure{});
    auto resumed = service->messageStream();
    QVERIFY(service->processId() != pid);
    QCOMPARE(QCoro::waitFor(service->sendMessage("third turn")), AIServiceFailure{});
    turn = untilResult(resumed);
    QCOMPARE(findType(turn, Type::assistant)->content, QString("Echo: third turn"));
    // The resumed conversation carries the earlier turns to the model.
    const QStringList texts = lastUserTexts(m_server.requests());
    QVERIFY2(texts.contains("hello there"), qPrintable(texts.join(" | ")));
    QCOMPARE(service->currentSessionId(), session);
    service->stop();
}

void TestClaudeRealCli::toolUseAndItsResult()
{
    auto service = makeService();
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage("please [[read:" + m_project.path() + "/hello.txt]]")),
             AIServiceFailure{});
    const QList<AIMessage> turn = untilResult(stream);
    std::optional<AIToolCall> call;
    for (const AIMessage& m : turn)
        if (!m.toolCalls.isEmpty())
            call = m.toolCalls.first();
    QVERIFY(call);
    QCOMPARE(call->name, QString("Read"));
    QCOMPARE(call->input.filePath, std::optional(m_project.path() + "/hello.txt"));
    const auto result = findType(turn, Type::user);
    QVERIFY(result);
    QCOMPARE(result->toolResultId, std::optional(call->id));
    QVERIFY(result->content.contains("hello from file"));
    QVERIFY(turn.last().content.startsWith("Tool said:"));
    service->stop();
}

void TestClaudeRealCli::notLoggedIn()
{
    auto service = makeService(false);
    QTemporaryDir emptyHome;
    auto environment = service->processEnvironment();
    environment.insert("HOME", emptyHome.path());
    service->setProcessEnvironment(environment);
    QCOMPARE(QCoro::waitFor(service->start(std::nullopt, m_project.path(), false, {})), AIServiceFailure{});
    auto stream = service->messageStream();
    QCOMPARE(QCoro::waitFor(service->sendMessage("hello")), AIServiceFailure{});
    const QList<AIMessage> turn = untilResult(stream);
    QCOMPARE(turn.last().type, Type::result);
    QCOMPARE(turn.last().content, QString("Not logged in · Please run /login"));
    service->stop();
}

void TestClaudeRealCli::mcpRegistrationIsReadByClaude()
{
    QTemporaryDir resources;
    QDir().mkpath(resources.path() + "/mcp-server");
    QFile script(resources.path() + "/mcp-server/velmo-mcp.mjs");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("// stand-in\n");
    script.close();
    qputenv("VELMO_RESOURCE_DIR", resources.path().toUtf8());

    ClaudeConfigService config;
    QCOMPARE(config.installMCPServer(), ConfigurationFailure{});
    QCOMPARE(config.registerMCPServer({JSRuntime::node, "/usr/bin/node", "20.0.0"}), ConfigurationFailure{});

    QProcess get;
    get.setProcessEnvironment(makeService()->processEnvironment());
    get.setWorkingDirectory(m_project.path());
    get.setStandardInputFile(QProcess::nullDevice());
    get.start(test::realTool("claude"), {"mcp", "get", "velmo"});
    QVERIFY(get.waitForFinished(60000));
    const QString output = QString::fromUtf8(get.readAllStandardOutput() + get.readAllStandardError());
    QVERIFY2(get.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(MCPServerInstaller::installedScriptPath()), qPrintable(output));
    QVERIFY2(output.contains("/usr/bin/node"), qPrintable(output));
    QVERIFY2(output.contains("stdio"), qPrintable(output));
}

void TestClaudeRealCli::oneShotTitleRunsWithoutTools()
{
    ThreadTitleGenerator generator{OneShotRunner(makeService()->processEnvironment())};
    const auto title = QCoro::waitFor(
        generator.generateThreadTitle(AIProvider::claude, "-x Plan the quarterly launch", m_project.path()));
    QVERIFY(title);
    // The fake model answers a title run with the first message it names.
    QCOMPARE(*title, QString("-x Plan the quarterly launch"));
    const QJsonArray requests = m_server.requests();
    const QJsonObject body = requests.last().toObject()["body"].toObject();
    QVERIFY(body["tools"].toArray().isEmpty());
    QVERIFY(lastUserTexts(requests).last().endsWith("First user message:\n-x Plan the quarterly launch"));
}

namespace {

// A one-shot run's answer, or "failed: " and why.
QCoro::Task<QString> oneShotAnswer(OneShotRunner runner, OneShotRequest request)
{
    const Result<QString, OneShotFailure> result = co_await runner.runWithDetails(request);
    if (!result)
        co_return QStringLiteral("failed: ") + describe(result.error());
    co_return result.value();
}

} // namespace

// A summary of a conversation over Linux's 128 KiB argument limit: the prompt
// goes on standard input and reaches the model whole.
void TestClaudeRealCli::oneShotRunOfAPromptTooLongForTheCommandLine()
{
    const QString prompt = "Summarize this: " + QString(200 * 1024, 'y') + " the end";
    OneShotRequest request;
    request.prompt = prompt;
    request.workingDirectory = m_project.path();
    request.timeoutMs = 60000;
    const QString answer = QCoro::waitFor(oneShotAnswer(OneShotRunner(makeService()->processEnvironment()), request));
    QCOMPARE(answer.trimmed().left(40), ("Echo: " + prompt).left(40));
    QCOMPARE(answer.trimmed(), "Echo: " + prompt);
    QCOMPARE(lastUserTexts(m_server.requests()).last(), prompt);
}

VELMO_TEST_MAIN(TestClaudeRealCli)
#include "tst_claude_realcli.moc"
