// What a tool prints, however much and however malformed, over the real
// session manager with stand-in tools: every turn ends, in words, with no
// empty row and no nameless call; a flood of error lines is one bounded
// error row; a Codex call is told apart from another exec's call of the
// same item number, also after a restart.
#include "SessionFixture.h"
#include "agents/providers/BaseAIService.h"
#include "agents/providers/ErrorFold.h"
#include "support/AwaitInto.h"
#include "support/TestWatchdog.h"

#include <QScopeGuard>
#include <csignal>

using namespace velmo;

namespace {

bool settled(const QList<RoutineExecution*>& threads)
{
    return std::none_of(threads.cbegin(), threads.cend(),
                        [](const RoutineExecution* t) { return t->isProcessing() || t->isBooting(); });
}

// One line per message: its role and its text.
QStringList linesOf(const QList<RichMessage>& messages)
{
    QStringList lines;
    for (const RichMessage& message : messages)
        lines << rawValue(message.role) + QStringLiteral(": ") + message.textContent();
    return lines;
}

// Gone, or a zombie no one has reaped yet.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

bool isErrorRow(const RichMessage& message)
{
    return message.role == MessageRole::assistant && message.status == MessageStatus::failed;
}

// A row that shows nothing: no text, no call, no result, no picture.
bool showsNothing(const RichMessage& message)
{
    if (!message.textContent().trimmed().isEmpty())
        return false;
    return std::none_of(message.content.cbegin(), message.content.cend(), [](const MessageContent& block) {
        return block.kind() == MessageContent::Kind::toolCall || block.kind() == MessageContent::Kind::toolResult
            || block.kind() == MessageContent::Kind::image;
    });
}

QList<const ToolCallContent*> callsOf(const QList<RichMessage>& messages)
{
    QList<const ToolCallContent*> calls;
    for (const RichMessage& message : messages)
        for (const MessageContent& block : message.content)
            if (const auto* call = block.as<ToolCallContent>())
                calls.append(call);
    return calls;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray claudeText(const QString& text)
{
    return json(assistantText(text));
}

QByteArray claudeResult(const QString& text)
{
    return json(resultEvent(text));
}

QByteArray codexText(const QString& text)
{
    return json({{"type", "item.completed"}, {"item", QJsonObject{{"id", "item_9"}, {"type", "agent_message"}, {"text", text}}}});
}

const QByteArray kCodexEnd = R"({"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1}})" "\n";

QByteArray repeatedLines(int count, const std::function<QByteArray(int)>& line)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += line(i);
    return bytes;
}

} // namespace

class TestToolOutputTurns : public QObject {
    Q_OBJECT
private slots:
    void everyTurnEndsInWords_data();
    void everyTurnEndsInWords();
    void aCodexCallIsToldApartFromAnotherExecs_data();
    void aCodexCallIsToldApartFromAnotherExecs();
    void aToolEndedBySignalIsToldSoAndItsGroupEnds_data();
    void aToolEndedBySignalIsToldSoAndItsGroupEnds();
    void aTurnCutByTheAppsEndSaysSoAfterTheRestart_data();
    void aTurnCutByTheAppsEndSaysSoAfterTheRestart();
};

void TestToolOutputTurns::everyTurnEndsInWords_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exit");            // Claude's exit after the output; -1: none
    QTest::addColumn<QString>("lastWords");   // what the last row of the turn says (its start)
    QTest::addColumn<QString>("errorHolds");  // what the one error row holds; empty: no error row

    const QByteArray flood = repeatedLines(5000, [](int i) { return QByteArray("Error: step ") + QByteArray::number(i) + " failed\n"; });
    const QByteArray longError = "Error: " + QByteArray(20 * 1024 * 1024, 'e') + "\n";
    const QByteArray badByte = R"({"type":"result","subtype":"success","result":"done )" "\xff" R"(","session_id":"s"})" "\n";
    const QByteArray unknownClaude = R"({"type":"assistant","message":{"content":[{"type":"thinking_v9","x":1}]}})" "\n"
                                     R"({"type":"user","message":{"content":[{"type":"image"}]}})" "\n"
                                     R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1"}]}})" "\n"
                                     R"({"type":"stream_event","event":{}})" "\n"
                                     "{\"type\":\"assistant\",\"message\n"
                                     "[1,2]\n";
    QTest::newRow("claude, 5,000 error lines") << "claude" << flood + claudeText("after") + claudeResult("after") << -1
                                               << "after" << "Error: step 1 failed\nError: step 2 failed";
    QTest::newRow("claude, a 20 MB error line") << "claude" << longError + claudeText("after") + claudeResult("after") << -1
                                                << "after" << "Error: eeee";
    // The fold's cap falls between the two halves of an emoji.
    const QByteArray emojiAtTheCap = "Error: " + QByteArray(ErrorFold::kTextCap - 8, 'e') + QByteArray("\xF0\x9F\x98\x80 and more\n");
    QTest::newRow("claude, an error line whose cut falls in an emoji")
        << "claude" << emojiAtTheCap + claudeText("after") + claudeResult("after") << -1 << "after" << "Error: eeee";
    QTest::newRow("claude, 20,000 events")
        << "claude" << repeatedLines(20000, [](int i) { return claudeText(QString("line %1").arg(i)); }) + claudeResult("line 20000")
        << -1 << "line 20000" << "";
    QTest::newRow("claude, a result line with a byte not UTF-8")
        << "claude" << claudeText("working") + badByte << -1 << QString("done \uFFFD") << "";
    QTest::newRow("claude, exit 0 in the middle of a line")
        << "claude" << claudeText("part of the answer") + R"({"type":"assistant","mess)" << 0
        << BaseAIService::unfinishedTurnText(AIProvider::claude) << BaseAIService::unfinishedTurnText(AIProvider::claude);
    QTest::newRow("claude, unknown events and malformed lines")
        << "claude" << unknownClaude + claudeText("fine") + claudeResult("fine") << -1 << "fine" << "";

    const QByteArray codexFlood = repeatedLines(5000, [](int i) {
        return json({{"type", "error"}, {"message", QString("boom %1").arg(i)}});
    });
    const QByteArray codexLong = json({{"type", "error"}, {"message", QString(20 * 1024 * 1024, 'e')}});
    const QByteArray codexBadEnd = R"({"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1},"note":")" "\xff" "\"}\n";
    const QByteArray unknownCodex = R"({"type":"item.completed","item":{"type":"message","role":"user"}})" "\n"
                                    R"({"type":"item.started","item":{"id":"f1","type":"function_call"}})" "\n"
                                    R"({"type":"item.completed","item":{"id":"x","type":"todo_list","items":[]}})" "\n"
                                    R"({"type":"session.configured"})" "\n"
                                    "{\"type\":\"item.comp\n";
    QTest::newRow("codex, 5,000 error events") << "codex" << codexFlood + codexText("after") + kCodexEnd << -1 << "after"
                                               << "boom 1\nboom 2";
    QTest::newRow("codex, a 20 MB error event") << "codex" << codexLong + codexText("after") + kCodexEnd << -1 << "after"
                                                << "eeee";
    QTest::newRow("codex, 20,000 events")
        << "codex" << repeatedLines(20000, [](int i) { return codexText(QString("line %1").arg(i)); }) + kCodexEnd << -1
        << "line 20000" << "";
    QTest::newRow("codex, a turn's end with a byte not UTF-8")
        << "codex" << codexText("answer") + codexBadEnd << -1 << "answer" << "";
    QTest::newRow("codex, exit 0 in the middle of a line")
        << "codex" << codexText("part of the answer") + R"({"type":"item.comp)" << -1
        << BaseAIService::unfinishedTurnText(AIProvider::codex) << BaseAIService::unfinishedTurnText(AIProvider::codex);
    QTest::newRow("codex, exit 0 without the turn's end")
        << "codex" << codexText("part of the answer") << -1 << BaseAIService::unfinishedTurnText(AIProvider::codex)
        << BaseAIService::unfinishedTurnText(AIProvider::codex);
    QTest::newRow("codex, unknown events and malformed lines")
        << "codex" << unknownCodex + codexText("fine") + kCodexEnd << -1 << "fine" << "";
}

void TestToolOutputTurns::everyTurnEndsInWords()
{
    QFETCH(QString, provider);
    QFETCH(QByteArray, output);
    QFETCH(int, exit);
    QFETCH(QString, lastWords);
    QFETCH(QString, errorHolds);

    SessionFixture f;
    QFile raw(f.tools.filePath("output.raw"));
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write(output);
    raw.close();
    QJsonObject rule{{"contains", "go"}};
    if (provider == "claude") {
        rule["events"] = QJsonArray{QJsonObject{{"rawFile", raw.fileName()}}};
        if (exit >= 0)
            rule["exit"] = exit;
    } else {
        rule["rawFile"] = raw.fileName();
    }
    f.installFakeCodex();
    f.environment.setProvider(provider == "claude" ? AIProvider::claude : AIProvider::codex);
    f.useRules({rule});
    f.load();
    QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
    RoutineExecution* thread = f.manager->activeExecution();
    QVERIFY(thread);
    const qsizetype before = thread->messages().size();
    const auto sent = awaitedSlot<std::optional<TurnFailure>>();
    awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("go")), sent);
    VELMO_VERIFY_STEP("the turn is sent", sent->has_value(), 60000);
    VELMO_VERIFY_STEP("the turn ends", settled(f.manager->activeExecutions()), 120000);

    const QList<RichMessage> turn = thread->messages().mid(before + 1);
    QVERIFY(!turn.isEmpty());
    for (const RichMessage& message : turn)
        QVERIFY2(!showsNothing(message), qPrintable("an empty row: " + message.id));
    for (const ToolCallContent* call : callsOf(turn))
        QVERIFY2(!call->toolName.isEmpty() && call->toolName != "unknown", qPrintable("a nameless call: " + call->id));
    const QString printed = QString::fromUtf8(QTest::currentDataTag()); // what the tool printed
    QVERIFY2(turn.last().textContent().startsWith(lastWords),
             qPrintable(QStringLiteral("after %1, the turn's last row reads \"%2\", not its last words \"%3\"")
                            .arg(printed, turn.last().textContent().left(200), lastWords)));
    // A protocol line the tool cut short is no words to show, and a sentence
    // leads to the tool's lines with a colon, not a full stop and a colon.
    for (const RichMessage& message : turn)
        QVERIFY2(!message.textContent().contains(QLatin1String("{\"type\":")) && !message.textContent().contains(QLatin1String(".:")),
                 qPrintable("a row shows the tool's raw protocol: " + message.textContent().left(200)));
    for (const RichMessage& message : turn)
        QVERIFY2(message.textContent().isValidUtf16(), "a row holds half a character (a lone surrogate)");

    QList<RichMessage> errors;
    std::copy_if(turn.cbegin(), turn.cend(), std::back_inserter(errors), isErrorRow);
    const qsizetype errorRows = errorHolds.isEmpty() ? 0 : 1;
    QVERIFY2(errors.size() == errorRows,
             qPrintable(QStringLiteral("after %1, the chat shows %2 error rows, not %3; the first reads \"%4\"")
                            .arg(printed).arg(errors.size()).arg(errorRows)
                            .arg(errors.isEmpty() ? QString() : errors[0].textContent().left(200))));
    if (!errors.isEmpty()) {
        QVERIFY2(errors[0].textContent().startsWith(errorHolds),
                 qPrintable(QStringLiteral("after %1, the error row reads \"%2\", not \"%3…\"")
                                .arg(printed, errors[0].textContent().left(200), errorHolds)));
        QVERIFY2(errors[0].textContent().size() <= ErrorFold::kTextCap + 200,
                 qPrintable(QStringLiteral("after %1, the error row holds %2 characters").arg(printed).arg(errors[0].textContent().size())));
    }
}

void TestToolOutputTurns::aCodexCallIsToldApartFromAnotherExecs_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("after the stop") << false;
    QTest::newRow("after a restart") << true;
}

// Two execs each number their shell call item_1: the first fails with "boom",
// the second is stopped while it runs. The second shows stopped, the first
// failed; a later result pairs with its own call.
void TestToolOutputTurns::aCodexCallIsToldApartFromAnotherExecs()
{
    QFETCH(bool, restart);
    const QJsonObject started{{"type", "item.started"},
                              {"item", QJsonObject{{"id", "item_1"}, {"type", "command_execution"}, {"command", "make"},
                                                   {"status", "in_progress"}}}};
    const QJsonObject failed{{"type", "item.completed"},
                             {"item", QJsonObject{{"id", "item_1"}, {"type", "command_execution"}, {"command", "make"},
                                                  {"aggregated_output", "boom"}, {"exit_code", 1}, {"status", "failed"}}}};
    SessionFixture f;
    f.installFakeCodex();
    f.environment.setProvider(AIProvider::codex);
    // A turn's prompt carries the conversation before it: the newest word is matched first.
    f.useRules({QJsonObject{{"contains", "third"}, {"codexEvents", QJsonArray{}}},
                QJsonObject{{"contains", "second"}, {"codexEvents", QJsonArray{started}}, {"holdMs", 60000}},
                QJsonObject{{"contains", "first"}, {"codexEvents", QJsonArray{started, failed}}}});
    f.load();
    QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
    RoutineExecution* thread = f.manager->activeExecution();
    QVERIFY(thread);
    const QString threadId = thread->persistedId();
    // The turns write their outcome into slots they share: a row that ends
    // before a turn does leaves them nothing gone to write into.
    const auto first = awaitedSlot<std::optional<TurnFailure>>();
    awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("first")), first);
    VELMO_VERIFY_STEP("the first turn is answered", first->has_value() && settled(f.manager->activeExecutions()), 60000);
    const auto second = awaitedSlot<std::optional<TurnFailure>>();
    awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("second")), second);
    VELMO_VERIFY_STEP("the second call runs", callsOf(thread->messages()).size() == 2, 60000);
    f.manager->stopAllAIProcesses();
    VELMO_VERIFY_STEP("the turn stops", !thread->isProcessing(), 60000);
    // The Stop ends the stopped turn's send too, told stopped, while its exec's tool still holds on.
    VELMO_VERIFY_STEP("the stopped turn's send ends at the Stop", second->has_value(), 10000);
    const std::optional<TurnFailure>& stopped = **second;
    QVERIFY2(stopped && stopped->serviceError && stopped->serviceError->kind == AIServiceError::Kind::stopped,
             qPrintable("the stopped turn ends as: " + (stopped ? stopped->text : QString("sent"))));
    if (restart) {
        // The next turn stores the thread as it shows.
        const auto third = awaitedSlot<std::optional<TurnFailure>>();
        awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("third")), third);
        VELMO_VERIFY_STEP("the third turn is answered", third->has_value() && settled(f.manager->activeExecutions()), 60000);
        f.manager.reset();
        f.storage.reopen();
        f.manager = f.makeManager();
        f.manager->setModelContext(f.storage.context.get());
        f.load();
        thread = f.manager->executionByPersistedId(threadId);
        QVERIFY(thread);
    }
    const QList<const ToolCallContent*> calls = callsOf(thread->messages());
    QVERIFY2(calls.size() == 2, qPrintable(QStringLiteral("the two execs' shell calls show as %1 rows").arg(calls.size())));
    QVERIFY2(calls[0]->status == ToolCallStatus::failed,
             qPrintable(QStringLiteral("the first exec's call, which failed with \"boom\", shows %1").arg(rawValue(calls[0]->status))));
    QVERIFY2(calls[1]->status == ToolCallStatus::stopped,
             qPrintable(QStringLiteral("the second exec's call, stopped while it ran, shows %1").arg(rawValue(calls[1]->status))));
    QVERIFY2(calls[0]->id != calls[1]->id, "the two execs' calls share one id: a later result would pair with either");
}

void TestToolOutputTurns::aToolEndedBySignalIsToldSoAndItsGroupEnds_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("signal");
    QTest::newRow("claude, killed") << "claude" << int(SIGKILL);
    QTest::newRow("codex, killed") << "codex" << int(SIGKILL);
    QTest::newRow("claude, terminated") << "claude" << int(SIGTERM);
    QTest::newRow("codex, terminated") << "codex" << int(SIGTERM);
}

// The tool at work on a turn, with a child of its own group that holds on
// (as the native `codex` under its node wrapper does), is ended by a signal
// while the app runs: the turn ends with a row that says the tool was ended
// by that signal, in the app's words, not the last line the tool printed,
// and the child ends with it.
void TestToolOutputTurns::aToolEndedBySignalIsToldSoAndItsGroupEnds()
{
    QFETCH(QString, provider);
    QFETCH(int, signal);
    SessionFixture f;
    f.installFakeCodex();
    const AIProvider tool = provider == "claude" ? AIProvider::claude : AIProvider::codex;
    f.environment.setProvider(tool);
    const QJsonArray work{QJsonObject{{"startChild", true}}, QJsonObject{{"pauseMs", 120000}}};
    f.useRules({provider == "claude" ? rule("", "work", work) : QJsonObject{{"contains", "work"}, {"codexEvents", work}}});
    f.load();
    QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
    RoutineExecution* thread = f.manager->activeExecution();
    QVERIFY(thread);
    std::optional<std::optional<TurnFailure>> sent;
    awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("work")), &sent);
    const QString children = f.tools.filePath("children");
    VELMO_VERIFY_STEP("the tool and its child work", QFile::exists(children) && QFile(children).size() > 0, 60000);
    QFile record(children);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = record.readAll().trimmed().split(' ');
    QCOMPARE(pids.size(), 2);
    const qint64 toolPid = pids[0].toLongLong();
    const qint64 child = pids[1].toLongLong();
    const auto endChild = qScopeGuard([&] {
        if (!processGone(child))
            ::kill(pid_t(child), SIGKILL);
    });
    QVERIFY(thread->isProcessing());

    QCOMPARE(::kill(pid_t(toolPid), signal), 0);
    VELMO_VERIFY_STEP("the turn ends", settled(f.manager->activeExecutions()), 60000);
    const QString told = BaseAIService::endedBySignalText(tool, signal);
    const RichMessage last = thread->messages().last();
    QVERIFY2(isErrorRow(last) && last.textContent() == told,
             qPrintable(QStringLiteral("the turn ends with \"%1\", not \"%2\"").arg(last.textContent(), told)));
    VELMO_VERIFY_STEP("the tool's child ends with it", processGone(child), 10000);
}

enum class AppEnd { killed, quits, afterTheTurn };

void TestToolOutputTurns::aTurnCutByTheAppsEndSaysSoAfterTheRestart_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<AppEnd>("end");
    for (const QString provider : {QStringLiteral("claude"), QStringLiteral("codex")}) {
        QTest::addRow("%s, the app killed during the turn", qPrintable(provider)) << provider << AppEnd::killed;
        QTest::addRow("%s, the app quits during the turn", qPrintable(provider)) << provider << AppEnd::quits;
        QTest::addRow("%s, the app quits after the turn", qPrintable(provider)) << provider << AppEnd::afterTheTurn;
    }
}

// The app ends while a turn shows its first part: killed (the store as it
// stands on disk is what the restart finds) or by a quit. After the restart
// the thread shows what the turn showed, then, once, that the app ended
// before the turn did; a turn that ended says nothing of the kind.
void TestToolOutputTurns::aTurnCutByTheAppsEndSaysSoAfterTheRestart()
{
    QFETCH(QString, provider);
    QFETCH(AppEnd, end);
    SessionFixture f;
    f.installFakeCodex();
    f.environment.setProvider(provider == "claude" ? AIProvider::claude : AIProvider::codex);
    const QJsonObject part = provider == "claude"
        ? assistantText("part one")
        : QJsonObject{{"type", "item.completed"}, {"item", QJsonObject{{"id", "item_1"}, {"type", "agent_message"}, {"text", "part one"}}}};
    const QJsonArray work{part, QJsonObject{{"pauseMs", end == AppEnd::afterTheTurn ? 0 : 120000}}};
    QJsonArray claudeWork = work;
    claudeWork.append(resultEvent("part one"));
    f.useRules({provider == "claude" ? rule("", "work", claudeWork) : QJsonObject{{"contains", "work"}, {"codexEvents", work}}});
    f.load();
    QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
    RoutineExecution* thread = f.manager->activeExecution();
    QVERIFY(thread);
    const QString id = thread->persistedId();
    std::optional<std::optional<TurnFailure>> sent;
    awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("work")), &sent);
    VELMO_VERIFY_STEP("the turn shows its first part",
                      linesOf(thread->messages()).join('\n').contains(QStringLiteral("part one")), 60000);
    if (end == AppEnd::afterTheTurn)
        VELMO_VERIFY_STEP("the turn ends", sent.has_value() && settled(f.manager->activeExecutions()), 60000);
    else
        QVERIFY(thread->isProcessing());
    f.manager->shownSaveDebounce().flush(); // what showed a moment before the end is on disk

    StoreFixture killed;
    if (end == AppEnd::killed) {
        // The files as the kill leaves them, read by the next start.
        killed.context.reset();
        killed.store.reset();
        const QString from = f.storage.store->filePath();
        for (const QString suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(killed.dir.filePath("default.store") + suffix);
            if (QFile::exists(from + suffix))
                QVERIFY(QFile::copy(from + suffix, killed.dir.filePath("default.store") + suffix));
        }
        killed.reopen();
    } else {
        f.manager->tearDownThreads(); // the quit
    }
    f.manager.reset();
    StoreFixture& store = end == AppEnd::killed ? killed : f.storage;
    const auto restart = [&] {
        f.manager.reset();
        store.reopen();
        f.manager = std::make_unique<AgentSessionManager>(&f.environment, store.context.get(), f.settings.get());
        f.manager->setProjectDirectoryURL(f.project.path());
        f.load();
        return f.manager->executionByPersistedId(id);
    };
    for (int start = 1; start <= 2; ++start) {
        RoutineExecution* restored = restart();
        QVERIFY(restored);
        const QList<RichMessage> messages = restored->messages();
        const qsizetype notices = std::count_if(messages.cbegin(), messages.cend(), [](const RichMessage& message) {
            return message.textContent() == AgentSessionManager::cutTurnText();
        });
        const bool cut = end != AppEnd::afterTheTurn;
        QVERIFY2(notices == (cut ? 1 : 0),
                 qPrintable(QStringLiteral("start %1: the thread shows %2 notices of a cut turn:\n").arg(start).arg(notices)
                            + linesOf(messages).join('\n')));
        QVERIFY2(linesOf(messages).join('\n').contains(QStringLiteral("part one")), "the turn's part is lost");
        if (cut)
            QVERIFY2(isErrorRow(messages.last()) && messages.last().textContent() == AgentSessionManager::cutTurnText(),
                     qPrintable("the cut turn ends at: " + messages.last().textContent()));
    }
}

VELMO_TEST_MAIN(TestToolOutputTurns)
#include "tst_tool_output_turns.moc"
