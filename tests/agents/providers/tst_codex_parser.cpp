// `codex exec --json` events: recorded runs of the real tool and the shapes
// the parser must tolerate, and the lines it logs.
#include "LogLines.h"
#include "agents/providers/CodexMessageParser.h"
#include "support/TestEnvironment.h"

#include <QFile>

using namespace velmo;
using Type = AIMessage::MessageType;

namespace {

QList<AIMessage> parseAllOf(const QByteArray& text)
{
    CodexMessageParser parser;
    QList<AIMessage> messages;
    for (const QByteArray& line : text.split('\n'))
        messages += parser.parseAll(QString::fromUtf8(line));
    return messages;
}

QList<AIMessage> parseFixture(const QString& name)
{
    QFile file(test::sourceDir() + "/tests/agents/providers/fixtures/codex/" + name + ".jsonl");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return parseAllOf(file.readAll());
}

QStringList summarize(const QList<AIMessage>& messages)
{
    QStringList out;
    for (const AIMessage& m : messages) {
        const QRegularExpression project("/tmp/velmo-codex-fixtures-[^/]+/project");
        QString entry = rawValue(m.type) + ":" + QString(m.content).replace(project, "/PROJECT").left(30);
        for (const AIToolCall& call : m.toolCalls)
            entry += " [" + call.name + " " + call.input.displaySummary() + "]";
        if (m.toolResultId)
            entry += (m.isError ? " (failed result of " : " (result of ") + *m.toolResultId + ")";
        out << entry.replace(project, "/PROJECT");
    }
    return out;
}

AIMessage single(const QByteArray& line)
{
    const QList<AIMessage> messages = CodexMessageParser().parseAll(QString::fromUtf8(line));
    if (messages.size() != 1)
        qFatal("expected one message from %s", line.constData());
    return messages.first();
}

} // namespace

class TestCodexParser : public QObject {
    Q_OBJECT
private slots:
    void recordedRuns_data();
    void recordedRuns();
    void sessionIdKeys();
    void lineShapes_data();
    void lineShapes();
    void commandStart_data();
    void commandStart();
    void fileChangeNamesEveryFile();
    void toolCallArguments();
    void claudeOnlyFieldsStayAbsent_data();
    void claudeOnlyFieldsStayAbsent();
    void logLines_data();
    void logLines();
    void errorItemsAreLoggedWithTheirText();
    void mcpResults_data();
    void mcpResults();
    void failedResults_data();
    void failedResults();
    void functionCallOutputIds();
    void turnEnds();
    void outOfRangeNumbers_data();
    void outOfRangeNumbers();
};

void TestCodexParser::recordedRuns_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text answer") << "text-answer" << QStringList{"assistant:Echo: hello there", "result:"};
    QTest::newRow("shell command")
        << "shell-command"
        << QStringList{"assistant: [Bash 'echo velmo-shell-output']", "user:velmo-shell-output\n (result of item_1)",
                       "assistant:Tool said: Chunk ID: 37b702\nWa", "result:"};
    QTest::newRow("failed shell command")
        << "shell-failed"
        << QStringList{"assistant: [Bash 'ls velmo-missing-file']",
                       "user:ls: cannot access 'velmo-missi (failed result of item_1)",
                       "assistant:Tool said: Chunk ID: 983832\nWa", "result:"};
    QTest::newRow("file change") << "file-change"
                                 << QStringList{"assistant: [Edit /PROJECT/notes.txt]",
                                                "user:Completed: /PROJECT/notes.txt (result of item_1)",
                                                "assistant:Tool said: Wall time: 0.0000 s", "result:"};
    QTest::newRow("mcp tool call") << "mcp-tool-call"
                                   << QStringList{"assistant: [echo Executing...]",
                                                  "user:echo: ping from Ann (result of item_1)",
                                                  "assistant:Tool said: [{\"type\":\"input_tex", "result:"};
    // Text, picture, text: one a line, the picture by its kind, as `claude` reads them.
    QTest::newRow("mcp tool answering a picture")
        << "mcp-picture-call"
        << QStringList{"assistant: [picture Executing...]", "user:picture: ping from Ann\n[image] (result of item_1)",
                       "assistant:Tool said: [{\"type\":\"input_tex", "result:"};
    QTest::newRow("failed turn")
        << "failed-turn"
        << QStringList{"error:{\"type\":\"error\",\"error\":{\"type", "error:{\"type\":\"error\",\"error\":{\"type",
                       "result:"};
    // The model server was out of reach, then up: the notice, then the answer and the turn's end.
    QTest::newRow("reconnecting") << "reconnecting"
                                  << QStringList{"error:Reconnecting... waiting for ne", "assistant:Echo: hello again", "result:"};
    QTest::newRow("not logged in") << "not-logged-in"
                                   << QStringList{"error:Missing environment variable: ", "error:Missing environment variable: ",
                                                  "result:"};
}

void TestCodexParser::recordedRuns()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);
    QCOMPARE(summarize(parseFixture(fixture)), expected);
}

void TestCodexParser::sessionIdKeys()
{
    CodexMessageParser parser;
    QCOMPARE(parser.extractSessionId(QJsonObject{{"session_id", 3}, {"thread_id", "t"}}), std::optional<QString>("t"));
    QCOMPARE(parser.extractSessionId(QJsonObject{{"id", "i"}}), std::optional<QString>("i"));
    QVERIFY(!parser.extractSessionId(QJsonObject{}));
    const QList<AIMessage> messages = parseFixture("text-answer");
    QVERIFY(messages.first().sessionId.has_value() == false || !messages.first().sessionId->isEmpty());
}

void TestCodexParser::lineShapes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("plain text") << QByteArray("Reading additional input from stdin...") << QStringList{};
    QTest::newRow("array") << QByteArray("[1]") << QStringList{};
    QTest::newRow("no type, content") << QByteArray(R"({"text":"","message":"hi"})") << QStringList{"assistant:hi"};
    QTest::newRow("thread started") << QByteArray(R"({"type":"thread.started","thread_id":"t"})") << QStringList{};
    QTest::newRow("reasoning") << QByteArray(R"({"type":"item.completed","item":{"type":"reasoning","text":"think"}})")
                               << QStringList{"system:think"};
    QTest::newRow("empty reasoning") << QByteArray(R"({"type":"item.completed","item":{"type":"reasoning","text":""}})")
                                     << QStringList{};
    QTest::newRow("empty agent message")
        << QByteArray(R"({"type":"item.completed","item":{"type":"agent_message","text":""}})") << QStringList{};
    QTest::newRow("user message without text")
        << QByteArray(R"({"type":"item.completed","item":{"type":"message","role":"user"}})") << QStringList{"user:"};
    QTest::newRow("content blocks")
        << QByteArray(R"({"type":"item.completed","item":{"type":"message","content":[{"type":"output_text","text":"a"},{"type":"image"},{"type":"text","text":"b"}]}})")
        << QStringList{"assistant:ab"};
    QTest::newRow("unknown item with text")
        << QByteArray(R"({"type":"item.completed","item":{"type":"todo_list","text":"plan"}})") << QStringList{"assistant:plan"};
    // The tool's warning within a turn that goes on: logged, no message.
    QTest::newRow("error item of the real tool")
        << QByteArray(R"({"type":"item.completed","item":{"id":"item_0","type":"error","message":"Model metadata"}})")
        << QStringList{};
    QTest::newRow("message event") << QByteArray(R"({"type":"message","role":"tool","content":"hi","id":"m1"})")
                                   << QStringList{"assistant:hi"};
    QTest::newRow("error object") << QByteArray(R"({"type":"error","error":{"message":"x"}})") << QStringList{"error:x"};
    QTest::newRow("error without text") << QByteArray(R"({"type":"error"})") << QStringList{"error:Unknown error"};
    QTest::newRow("done") << QByteArray(R"({"type":"done","result":"ok"})") << QStringList{"result:ok"};
    // A field of another JSON type counts as absent; the next candidate field is read.
    QTest::newRow("type not a text") << QByteArray(R"({"type":5,"message":"m"})") << QStringList{"assistant:m"};
    QTest::newRow("item not an object") << QByteArray(R"({"type":"item.completed","item":"x","text":"t"})")
                                        << QStringList{"assistant:t"};
    QTest::newRow("text not a text")
        << QByteArray(R"({"type":"item.completed","item":{"type":"agent_message","text":7,"content":"c"}})")
        << QStringList{"assistant:c"};
    QTest::newRow("call id not a text")
        << QByteArray(R"({"type":"item.completed","item":{"type":"function_call_output","call_id":3,"tool_call_id":"t","output":"o"}})")
        << QStringList{"user:o (result of t)"};
}

void TestCodexParser::lineShapes()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QCOMPARE(summarize(parseAllOf(line)), expected);
}

void TestCodexParser::commandStart_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zsh login") << QByteArray(R"("command":"/bin/zsh -lc ls")") << "ls";
    QTest::newRow("bash login keeps its quotes") << QByteArray(R"("command":"/bin/bash -lc 'ls -l'")") << "'ls -l'";
    QTest::newRow("path-less login form is kept") << QByteArray(R"("command":"bash -lc ls")") << "bash -lc ls";
    QTest::newRow("missing") << QByteArray(R"("x":1)") << "Running command...";
}

void TestCodexParser::commandStart()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, shown);
    const AIMessage m = single(R"({"type":"item.started","item":{"id":"c1","type":"command_execution",)" + command + "}}");
    QCOMPARE(m.type, Type::assistant);
    QCOMPARE(m.toolCalls.first().id, QString("c1"));
    QCOMPARE(m.toolCalls.first().name, QString("Bash"));
    QCOMPARE(m.toolCalls.first().input.command, std::optional(shown));
    QCOMPARE(m.toolCalls.first().input.description, std::optional<QString>("Executing command"));
}

void TestCodexParser::fileChangeNamesEveryFile()
{
    const QByteArray change = R"("item":{"id":"f1","type":"file_change","changes":[{"path":"/a","kind":"add"},{"path":"/b","kind":"update"}],"status":"%1"})";
    const AIMessage started = single(R"({"type":"item.started",)" + QByteArray(change).replace("%1", "in_progress") + "}");
    QCOMPARE(started.toolCalls.size(), 2);
    QCOMPARE(started.toolCalls[0].id, QString("f1:0"));
    QCOMPARE(started.toolCalls[1].input.filePath, std::optional<QString>("/b"));
    const QList<AIMessage> done =
        CodexMessageParser().parseAll(R"({"type":"item.completed",)" + QString::fromUtf8(change).replace("%1", "completed") + "}");
    QCOMPARE(summarize(done), QStringList({"user:Completed: /a (result of f1:0)", "user:Completed: /b (result of f1:1)"}));
}

void TestCodexParser::toolCallArguments()
{
    const AIMessage fromText = single(
        R"({"type":"item.completed","item":{"type":"function_call","id":"fc","call_id":"c","name":"mcp__velmo__ChainAgents","arguments":"{\"steps\":[],\"reason\":\"r\"}"}})");
    const AIToolCall& call = fromText.toolCalls.first();
    QCOMPARE(call.id, QString("fc"));
    QCOMPARE(call.input.chainSteps, std::optional(QList<ChainStep>{}));
    QCOMPARE(call.input.chainPassOutput, std::optional<bool>(true));
    QCOMPARE(call.input.chainReason, std::optional<QString>("r"));
    const AIMessage notJson = single(
        R"({"type":"item.started","item":{"type":"tool_call","call_id":"c","tool":"Read","arguments":"path"}})");
    QCOMPARE(notJson.toolCalls.first().id, QString("c"));
    QCOMPARE(notJson.toolCalls.first().input, AIToolInput{});
    const AIMessage object = single(
        R"({"type":"item.started","item":{"type":"mcp_tool_call","id":"m","server":"velmo","tool":"RedirectToAgent","arguments":{"target":"eng/ann","context":"c","path":"/p"}}})");
    QCOMPARE(object.toolCalls.first().name, QString("RedirectToAgent"));
    QCOMPARE(object.toolCalls.first().input.redirectTarget, std::optional<QString>("eng/ann"));
    QCOMPARE(object.toolCalls.first().input.filePath, std::optional<QString>("/p"));
}

// Fire-and-forget flags and social ingestion are Claude's: Codex arguments never set them.
void TestCodexParser::claudeOnlyFieldsStayAbsent_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<AIToolInput>("input");
    AIToolInput redirect;
    redirect.redirectTarget = "eng/ann";
    redirect.redirectContext = "c";
    QTest::newRow("redirect") << QByteArray("RedirectToAgent")
                              << QByteArray(R"({"target":"eng/ann","context":"c","fireAndForget":true})") << redirect;
    AIToolInput multi;
    multi.multiRedirectTargets = QList<RedirectTarget>{{"eng/ann", "c"}};
    QTest::newRow("multi-redirect") << QByteArray("mcp__velmo__RedirectToMultipleAgents")
                                    << QByteArray(R"({"targets":[{"target":"eng/ann","context":"c"}],"fireAndForget":true})")
                                    << multi;
    QTest::newRow("ingestion") << QByteArray("ingest_user_social") << QByteArray(R"({"handle":"@ann","refresh":true})")
                               << AIToolInput{};
}

void TestCodexParser::claudeOnlyFieldsStayAbsent()
{
    QFETCH(QByteArray, tool);
    QFETCH(QByteArray, arguments);
    QFETCH(AIToolInput, input);
    const AIMessage m = single(R"({"type":"item.started","item":{"type":"mcp_tool_call","id":"m","tool":")" + tool
                               + R"(","arguments":)" + arguments + "}}");
    QCOMPARE(m.toolCalls.first().input, input);
}

// Info lines carry kinds, ids, keys and sizes; what the agent wrote shows only at debug.
void TestCodexParser::logLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("debug"); // among the debug lines
    const QString p = "codex.parser: ";
    QTest::newRow("command starts")
        << QByteArray(R"({"type":"item.started","item":{"type":"command_execution","id":"c1","command":"/bin/zsh -lc cat secret"}})")
        << QStringList{p + "item.started: type=command_execution, id=c1"}
        << QStringList{p + "command starting: /bin/zsh -lc cat secret"};
    QTest::newRow("file operation starts")
        << QByteArray(R"({"type":"item.started","item":{"type":"file_read","id":"f1","path":"/a.txt"}})")
        << QStringList{p + "item.started: type=file_read, id=f1", p + "file operation starting: file_read on /a.txt"}
        << QStringList{};
    QTest::newRow("command completes")
        << QByteArray(R"({"type":"item.completed","item":{"type":"command_execution","id":"c1","command":"cat secret","aggregated_output":"abc","exit_code":0}})")
        << QStringList{p + "item.completed keys: item, type", p + "item type: command_execution, role: none",
                       p + "command completed: exit=0, output=3 chars"}
        << QStringList{p + "command completed: cat secret, exit=0, output=3 chars"};
    QTest::newRow("text field")
        << QByteArray(R"({"type":"item.completed","item":{"type":"agent_message","id":"m1","text":"secret answer"}})")
        << QStringList{p + "item.completed keys: item, type", p + "item type: agent_message, role: none",
                       p + "item keys: id, text, type"}
        << QStringList{p + "text field: secret answer", p + "message content: secret answer..."};
    QTest::newRow("content blocks")
        << QByteArray(R"({"type":"item.completed","item":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"secret"},{"x":1}]}})")
        << QStringList{p + "item.completed keys: item, type", p + "item type: message, role: assistant",
                       p + "item keys: content, role, type", p + "content (array): 2 blocks", p + "block type: output_text"}
        << QStringList{p + R"(block: {"text":"secret","type":"output_text"})", p + "extracted text: secret"};
    QTest::newRow("formatted, empty")
        << QByteArray(R"({"type":"item.completed","item":{"type":"agent_message","formatted":{"b":1,"a":2}}})")
        << QStringList{p + "item.completed keys: item, type", p + "item type: agent_message, role: none",
                       p + "item keys: formatted, type", p + "formatted keys: a, b",
                       p + "skipping empty assistant message (role=assistant)"}
        << QStringList{};
    QTest::newRow("unknown item with reasoning-like text")
        << QByteArray(R"({"type":"item.completed","item":{"type":"todo_list","text":"secret"}})")
        << QStringList{p + "item.completed keys: item, type", p + "item type: todo_list, role: none",
                       p + "unknown item type: todo_list, trying text extraction"}
        << QStringList{};
    QTest::newRow("reasoning")
        << QByteArray(R"({"type":"item.completed","item":{"type":"reasoning","text":"secret thought"}})")
        << QStringList{p + "item.completed keys: item, type", p + "item type: reasoning, role: none"}
        << QStringList{p + "reasoning: secret thought"};
    QTest::newRow("turn with tokens and cost")
        << QByteArray(R"({"type":"turn.completed","usage":{"input_tokens":10,"output_tokens":5,"total_cost":0.5}})")
        << QStringList{p + "tokens: input=10, output=5", p + "turn cost: $0.5000",
                       p + "turn completed, emitting result message"}
        << QStringList{};
}

// An error item of the real tool is read by its message, which is logged
// as a warning, not dropped as an item without content.
void TestCodexParser::errorItemsAreLoggedWithTheirText()
{
    test::LogLines lines;
    const QList<AIMessage> messages = parseFixture("text-answer");
    QVERIFY(lines.problems().contains(
        "codex.parser: warning from the tool: Model metadata for `gpt-5.1-codex` not found. Defaulting to fallback "
        "metadata; this can degrade performance and cause issues."));
    for (const QString& problem : lines.problems())
        QVERIFY2(!problem.contains("no recognized content field"), qPrintable(problem));
    QVERIFY(!messages.isEmpty());
}

void TestCodexParser::logLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, info);
    QFETCH(QStringList, debug);
    test::LogLines lines;
    CodexMessageParser().parseAll(QString::fromUtf8(line));
    QCOMPARE(lines.info(), info);
    for (const QString& expected : debug)
        QVERIFY2(lines.debug().contains(expected), qPrintable(expected));
}

void TestCodexParser::mcpResults_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("content");
    QTest::newRow("blocks") << QByteArray(R"("result":{"content":[{"type":"text","text":"a"},{"type":"image","data":"AA==","mimeType":"image/png"},{"type":"text","text":"b"}]})")
                            << "a\n[image]\nb";
    QTest::newRow("only a picture") << QByteArray(R"("result":{"content":[{"type":"image","data":"AA==","mimeType":"image/png"}]})")
                                    << "[image]";
    QTest::newRow("empty blocks, error text") << QByteArray(R"("result":{"content":[]},"error":"boom")") << "boom";
    QTest::newRow("error object") << QByteArray(R"("result":null,"error":{"message":"needs approval"})") << "needs approval";
}

void TestCodexParser::mcpResults()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, content);
    const AIMessage m = single(R"({"type":"item.completed","item":{"id":"m1","type":"mcp_tool_call",)" + item + "}}");
    QCOMPARE(m.type, Type::user);
    QCOMPARE(m.content, content);
    QCOMPARE(m.toolResultId, std::optional<QString>("m1"));
}

// A result reports its call failed by the item's status, or for an MCP call by its error.
void TestCodexParser::failedResults_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<bool>("failed");
    QTest::newRow("command completed") << QByteArray(R"("type":"command_execution","exit_code":0,"status":"completed")") << false;
    QTest::newRow("command failed") << QByteArray(R"("type":"command_execution","exit_code":1,"status":"failed")") << true;
    QTest::newRow("command declined") << QByteArray(R"("type":"command_execution","status":"declined")") << true;
    QTest::newRow("file read failed") << QByteArray(R"("type":"file_read","path":"/a","status":"failed")") << true;
    QTest::newRow("file change completed")
        << QByteArray(R"("type":"file_change","changes":[{"path":"/a","kind":"add"}],"status":"completed")") << false;
    QTest::newRow("file change failed")
        << QByteArray(R"("type":"file_change","changes":[{"path":"/a","kind":"add"}],"status":"failed")") << true;
    QTest::newRow("mcp result") << QByteArray(R"("type":"mcp_tool_call","result":{"content":[]},"error":null,"status":"completed")")
                                << false;
    QTest::newRow("mcp error object") << QByteArray(R"("type":"mcp_tool_call","result":null,"error":{"message":"no"})") << true;
    QTest::newRow("mcp error text") << QByteArray(R"("type":"mcp_tool_call","error":"boom")") << true;
    QTest::newRow("mcp failed status") << QByteArray(R"("type":"mcp_tool_call","result":null,"status":"failed")") << true;
}

void TestCodexParser::failedResults()
{
    QFETCH(QByteArray, item);
    QFETCH(bool, failed);
    const AIMessage m = single(R"({"type":"item.completed","item":{"id":"i1",)" + item + "}}");
    QVERIFY(m.toolResultId);
    QCOMPARE(m.isError, failed);
}

void TestCodexParser::functionCallOutputIds()
{
    QCOMPARE(single(R"({"type":"item.completed","item":{"type":"function_call_output","call_id":"c","output":"o"}})").toolResultId,
             std::optional<QString>("c"));
    QVERIFY(!single(R"({"type":"item.completed","item":{"type":"tool_result","content":"o"}})").toolResultId);
}

void TestCodexParser::turnEnds()
{
    const AIMessage withCost = single(R"({"type":"turn.completed","usage":{"total_cost":0.0123456,"duration_ms":12}})");
    QCOMPARE(withCost.costUsd, std::optional<double>(0.0123456));
    QCOMPARE(withCost.durationMs, std::optional<qint64>(12));
    QCOMPARE(single(R"({"type":"turn.completed","response":{"usage":{"total_cost":1.5}}})").costUsd,
             std::optional<double>(1.5));
    const AIMessage fallbacks =
        single(R"({"type":"turn.completed","usage":{"total_cost":"1","cost_usd":0.25,"duration_ms":"5","total_duration":7}})");
    QCOMPARE(fallbacks.costUsd, std::optional<double>(0.25));
    QCOMPARE(fallbacks.durationMs, std::optional<qint64>(7));
    const AIMessage bare = single(R"({"type":"turn.completed"})");
    QVERIFY(!bare.costUsd && !bare.durationMs);
    QCOMPARE(summarize(CodexMessageParser().parseAll(R"({"type":"turn.failed","error":{"message":"quota"}})")),
             QStringList({"error:quota", "result:"}));
}

// Numbers that are not whole or do not fit 64 bits count as absent: no
// duration, and an unknown exit code.
void TestCodexParser::outOfRangeNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("beyond 2^64") << "18755555555555555555";
    QTest::newRow("1e300") << "1e300";
    QTest::newRow("-1e19") << "-1e19";
    QTest::newRow("1e20") << "1e20";
}

void TestCodexParser::outOfRangeNumbers()
{
    QFETCH(QString, number);
    for (const char* key : {"duration_ms", "total_duration"})
        QVERIFY(!single(QString(R"({"type":"turn.completed","usage":{"%1":%2}})").arg(key, number).toUtf8()).durationMs);
    for (const char* key : {"duration_ms", "duration"})
        QVERIFY(!single(QString(R"({"type":"done","usage":{"%1":%2}})").arg(key, number).toUtf8()).durationMs);
    test::LogLines lines;
    single(QString(R"({"type":"item.completed","item":{"type":"command_execution","id":"c1","exit_code":%1}})")
               .arg(number).toUtf8());
    QVERIFY2(lines.info().contains("codex.parser: command completed: exit=-1, output=0 chars"),
             qPrintable(lines.info().join('\n')));
}

VELMO_TEST_MAIN(TestCodexParser)
#include "tst_codex_parser.moc"
