// Claude Code's stream-json output: recorded runs of the real tool and the
// shapes the parser must tolerate.
#include "agents/providers/ClaudeMessageParser.h"
#include "support/TestEnvironment.h"

#include <QFile>

using namespace velmo;
using Type = AIMessage::MessageType;

namespace {

QList<AIMessage> parseFixture(const QString& name)
{
    QFile file(test::sourceDir() + "/tests/agents/providers/fixtures/claude/" + name + ".jsonl");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    ClaudeMessageParser parser;
    QList<AIMessage> messages;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (auto message = parser.parse(QString::fromUtf8(line)))
            messages.append(*message);
    return messages;
}

// "assistant:Echo: hello there" style summary of a message list.
QStringList summarize(const QList<AIMessage>& messages)
{
    QStringList out;
    for (const AIMessage& m : messages) {
        QString entry = rawValue(m.type) + ":" + m.content.left(40);
        for (const AIToolCall& call : m.toolCalls)
            entry += " [" + call.name + " " + call.input.displaySummary() + "]";
        if (m.toolResultId)
            entry += (m.isError ? " (failed result of " : " (result of ") + *m.toolResultId + ")";
        out << entry;
    }
    return out;
}

AIToolCall singleCall(const QString& line)
{
    auto message = ClaudeMessageParser().parse(line);
    if (!message || message->toolCalls.size() != 1)
        qFatal("expected one tool call");
    return message->toolCalls.first();
}

} // namespace

class TestClaudeParser : public QObject {
    Q_OBJECT
private slots:
    void recordedRuns_data();
    void recordedRuns();
    void recordedRunCarriesSessionAndCost();
    void lineShapes_data();
    void lineShapes();
    void assistantConcatenatesTextAndKeepsToolOrder();
    void toolUseDefaults();
    void lastToolResultWins();
    void mcpResultKeepsEveryBlock();
    void errorEvents_data();
    void errorEvents();
    void dispatchTools();
    void questions();
    void durations_data();
    void durations();
};

void TestClaudeParser::recordedRuns_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text answer") << "text-answer"
                                 << QStringList{"assistant:Echo: hello there", "result:Echo: hello there"};
    QTest::newRow("tool use") << "tool-use"
                              << QStringList{"assistant:Reading the file.",
                                             "assistant: [Read /PROJECT/hello.txt]",
                                             "user:1\thello from file\n2\t (result of toolu_fake_2)",
                                             "assistant:Tool said: 1\thello from file\n2\t",
                                             "result:Tool said: 1\thello from file\n2\t"};
    // A Read outside the project is refused for want of a permission nobody can grant.
    QTest::newRow("tool refused") << "tool-refused"
                                  << QStringList{"assistant:Reading the file.",
                                                 "assistant: [Read /ROOT/outside.txt]",
                                                 "user:Claude requested permissions to read fro (failed result of toolu_fake_4)",
                                                 "assistant:Tool said: Claude requested permissions ",
                                                 "result:Tool said: Claude requested permissions "};
    // MCP tools answer a list of blocks: texts joined line by line, a picture by its kind.
    QTest::newRow("mcp tool call")
        << "mcp-tool-call"
        << QStringList{"assistant:Calling the tool.",
                       "assistant: [mcp__velmo__echo Executing...]",
                       "user:echo: ping from nobody (result of toolu_fake_7)",
                       "assistant:Tool said: echo: ping from nobody",
                       "result:Tool said: echo: ping from nobody",
                       "assistant:Calling the tool.",
                       "assistant: [mcp__velmo__picture Executing...]",
                       "user:picture: ping from nobody\n[image]\n[Image (result of toolu_fake_9)",
                       "assistant:Tool said: picture: ping from nobody[Ima",
                       "result:Tool said: picture: ping from nobody[Ima"};
    QTest::newRow("error mid-stream")
        << "error-mid-stream"
        << QStringList{"assistant:API Error: 400 Fake server refused the r", "result:API Error: 400 Fake server refused the r"};
    // The opening line lists capabilities such as "..._error_result_v1".
    QTest::newRow("init") << "init" << QStringList{};
    QTest::newRow("not logged in") << "not-logged-in"
                                   << QStringList{"assistant:Not logged in · Please run /login",
                                                  "result:Not logged in · Please run /login"};
}

void TestClaudeParser::recordedRuns()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);
    QStringList actual = summarize(parseFixture(fixture));
    // The recorded project folder was temporary.
    for (QString& entry : actual) {
        entry.replace(QRegularExpression("/tmp/velmo-claude-fixtures-[^/]+/project"), "/PROJECT");
        entry.replace(QRegularExpression("/tmp/velmo-claude-fixtures-[^/]+"), "/ROOT");
    }
    QCOMPARE(actual, expected);
}

void TestClaudeParser::recordedRunCarriesSessionAndCost()
{
    // Only the result of a failed turn says so.
    QVERIFY(parseFixture("error-mid-stream").last().isError);
    QVERIFY(parseFixture("not-logged-in").last().isError);
    QVERIFY(!parseFixture("tool-use").last().isError);
    const QList<AIMessage> messages = parseFixture("text-answer");
    QVERIFY(!messages.last().isError);
    const AIMessage& result = messages.last();
    QVERIFY(result.sessionId && !result.sessionId->isEmpty());
    QVERIFY(result.costUsd.has_value());
    QVERIFY(result.durationMs.has_value());
    QCOMPARE(messages.first().sessionId, result.sessionId);
    QVERIFY(!result.id.isEmpty());
}

void TestClaudeParser::lineShapes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("yields");
    QTest::addColumn<QString>("type");
    QTest::newRow("not json") << "hello" << false << "";
    QTest::newRow("array") << "[1,2]" << false << "";
    QTest::newRow("no type") << R"({"session_id":"s"})" << false << "";
    QTest::newRow("system init") << R"({"type":"system","subtype":"init","session_id":"s"})" << false << "";
    QTest::newRow("non-text type") << R"({"type":5})" << false << "";
    QTest::newRow("unknown type") << R"({"type":"stream_event","uuid":"u1","session_id":"s"})" << true << "system";
    QTest::newRow("result without result") << R"({"type":"result","total_cost_usd":0.5,"duration_ms":12})" << true
                                           << "result";
    QTest::newRow("assistant without message") << R"({"type":"assistant"})" << true << "assistant";
}

void TestClaudeParser::lineShapes()
{
    QFETCH(QString, line);
    QFETCH(bool, yields);
    QFETCH(QString, type);
    const auto message = ClaudeMessageParser().parse(line);
    QCOMPARE(message.has_value(), yields);
    if (message)
        QCOMPARE(rawValue(message->type), type);
}

void TestClaudeParser::assistantConcatenatesTextAndKeepsToolOrder()
{
    const auto message = ClaudeMessageParser().parse(
        R"({"type":"assistant","uuid":"u","session_id":"s","message":{"content":[)"
        R"({"type":"text","text":"Hel"},{"type":"tool_use","id":"a","name":"Bash","input":{"command":"ls"}},)"
        R"({"type":"thinking","thinking":"x"},{"type":"text","text":"lo"},{"type":"tool_use","id":"b","name":"Read","input":{"file_path":"/f"}}]}})");
    QVERIFY(message);
    QCOMPARE(message->content, QString("Hello"));
    QCOMPARE(message->id, QString("u"));
    QCOMPARE(message->sessionId, std::optional<QString>("s"));
    QCOMPARE(message->toolCalls.size(), 2);
    QCOMPARE(message->toolCalls[0].input.command, std::optional<QString>("ls"));
    QCOMPARE(message->toolCalls[1].input.filePath, std::optional<QString>("/f"));
    QCOMPARE(ClaudeMessageParser().extractSessionId(QJsonObject{{"session_id", "s"}}), std::optional<QString>("s"));
    QVERIFY(!ClaudeMessageParser().extractSessionId(QJsonObject{{"session_id", 3}}));
}

void TestClaudeParser::toolUseDefaults()
{
    const AIToolCall call = singleCall(R"({"type":"assistant","message":{"content":[{"type":"tool_use","input":"text"}]}})");
    QCOMPARE(call.name, QString());
    QVERIFY(!QUuid::fromString(call.id).isNull());
    QCOMPARE(call.input, AIToolInput{});
}

void TestClaudeParser::lastToolResultWins()
{
    const auto message = ClaudeMessageParser().parse(
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"a","content":"first"},)"
        R"({"type":"tool_result","tool_use_id":"b","content":[{"type":"text","text":"x"}]}]}})");
    QVERIFY(message);
    QCOMPARE(message->toolResultId, std::optional<QString>("b"));
    QCOMPARE(message->content, QString("x"));
}

// The whole text of a recorded MCP result with a picture: every text block in
// order, the picture in its place, nothing else of the block.
void TestClaudeParser::mcpResultKeepsEveryBlock()
{
    const QList<AIMessage> messages = parseFixture("mcp-tool-call");
    QStringList results;
    for (const AIMessage& message : messages)
        if (message.toolResultId)
            results << message.content;
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0], QString("echo: ping from nobody"));
    const QStringList lines = results[1].split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("picture: ping from nobody"));
    QCOMPARE(lines[1], QString("[image]"));
    QVERIFY2(lines[2].startsWith("[Image: source: "), qPrintable(lines[2]));
    QCOMPARE(lines[3], QString("end of picture"));
    // Odd elements of the list are skipped, never the blocks around them.
    const auto odd = ClaudeMessageParser().parse(
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"a","content":)"
        R"([{"type":"text","text":"one"},5,{"text":"untyped"},{"type":"text","text":7},{"type":"text","text":"two"}]}]}})");
    QVERIFY(odd);
    QCOMPARE(odd->content, QString("one\ntwo"));
}

void TestClaudeParser::errorEvents_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("content");
    QTest::newRow("error text, message text") << R"({"type":"error","error":"x","message":"Boom"})" << "Boom";
    QTest::newRow("error object") << R"({"type":"error","error":{"message":"Inner"},"message":"Outer"})" << "Inner";
    QTest::newRow("error object without message") << R"({"type":"error","error":{},"message":"Outer"})"
                                                  << "Unknown CLI error";
    QTest::newRow("neither") << R"({"type":"error"})" << "Unknown CLI error";
}

void TestClaudeParser::errorEvents()
{
    QFETCH(QString, line);
    QFETCH(QString, content);
    const auto message = ClaudeMessageParser().parse(line);
    QVERIFY(message);
    QCOMPARE(message->type, Type::error);
    QCOMPARE(message->content, content);
}

void TestClaudeParser::dispatchTools()
{
    AIToolCall call = singleCall(
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"mcp__velmo__RedirectToAgent",)"
        R"("input":{"target":"eng/ann","context":"do it","reason":"r","thread":"existing","fireAndForget":true}}]}})");
    QCOMPARE(call.input.redirectTarget, std::optional<QString>("eng/ann"));
    QCOMPARE(call.input.redirectThread, std::optional<QString>("existing"));
    QCOMPARE(call.input.redirectFireAndForget, std::optional<bool>(true));

    call = singleCall(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"RedirectToMultipleAgents",)"
                      R"("input":{"targets":[{"target":"a","context":"x"},{"target":"b"}]}}]}})");
    QCOMPARE(call.input.multiRedirectTargets, std::optional(QList<RedirectTarget>{{"a", "x"}}));

    call = singleCall(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"ChainAgents",)"
                      R"("input":{"steps":[{"target":"a"},{"parallel":[{"target":"b","context":"c"}]},{}]}}]}})");
    QCOMPARE(call.input.chainSteps->size(), 3);
    QCOMPARE(call.input.chainPassOutput, std::optional<bool>(true));
    QCOMPARE(call.input.chainSteps->at(1).parallel, std::optional(QList<RedirectTarget>{{"b", "c"}}));

    call = singleCall(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"ChainAgents",)"
                      R"("input":{"steps":"text","passOutput":false}}]}})");
    QVERIFY(!call.input.chainSteps && !call.input.chainPassOutput);

    call = singleCall(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"x_ingest_user_social",)"
                      R"("input":{"handle":"@ann","refresh":true}}]}})");
    QCOMPARE(call.input.ingestHandle, std::optional<QString>("@ann"));
    QCOMPARE(call.input.ingestRefresh, std::optional<bool>(true));

    call = singleCall(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"velmo_meetings_listen",)"
                      R"("input":{"topic":"standup","target":"ignored"}}]}})");
    QCOMPARE(call.input.meetingTopic, std::optional<QString>("standup"));
    QVERIFY(!call.input.redirectTarget);
}

void TestClaudeParser::questions()
{
    const AIToolCall call = singleCall(
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"1","name":"AskUserQuestion","input":{"questions":[)"
        R"({"question":"Which?","header":"Pick","multiSelect":true,"options":[{"label":"A"},{"description":"no label"},{"label":"B","description":"bee"}]},)"
        R"({"question":"No header"}]}}]}})");
    QVERIFY(call.input.questions);
    QCOMPARE(call.input.questions->size(), 1);
    const AIQuestion& q = call.input.questions->first();
    QCOMPARE(q.header, QString("Pick"));
    QVERIFY(q.multiSelect);
    QCOMPARE(q.options.size(), 2);
    QCOMPARE(q.options[0].description, QString());
    QCOMPARE(q.options[1].description, QString("bee"));
}

// A duration the agent reports is kept only when it is a whole number that
// fits; anything else is absent rather than cast out of range.
void TestClaudeParser::durations_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<std::optional<qint64>>("kept");
    QTest::newRow("whole") << "18755" << std::optional<qint64>(18755);
    QTest::newRow("fraction") << "1.5" << std::optional<qint64>();
    QTest::newRow("beyond 2^64") << "18755555555555555555" << std::optional<qint64>();
    QTest::newRow("1e300") << "1e300" << std::optional<qint64>();
    QTest::newRow("-1e19") << "-1e19" << std::optional<qint64>();
}

void TestClaudeParser::durations()
{
    QFETCH(QString, duration);
    QFETCH(std::optional<qint64>, kept);
    const auto message = ClaudeMessageParser().parse(R"({"type":"result","duration_ms":)" + duration + "}");
    QVERIFY(message);
    QCOMPARE(message->durationMs, kept);
}

VELMO_TEST_MAIN(TestClaudeParser)
#include "tst_claude_parser.moc"
