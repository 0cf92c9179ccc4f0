// A turn ends when its tool says so, over the real session manager with the
// stand-in `claude` and `codex`: an error line, or Codex's notice that it
// reconnects, that the tool's answer follows keeps the turn working, its slot
// held and its caller waiting, and the answer reaches the caller; a second
// message's turn that ends early says so as the first's would; a message the
// user types between a child's answer and its result leaves that answer once,
// in the child's thread and in the caller's report.
#include "SessionFixture.h"

#include "agents/providers/BaseAIService.h"
#include "support/AwaitInto.h"
#include "support/TestWatchdog.h"

using namespace velmo;

namespace {

const QString kHana = QStringLiteral("sales/hana");
const QString kOlga = QStringLiteral("ops/olga");

bool isErrorRow(const RichMessage& message)
{
    return message.role == MessageRole::assistant && message.status == MessageStatus::failed;
}

bool isAnswerRow(const RichMessage& message)
{
    return message.role == MessageRole::assistant && message.status != MessageStatus::failed
        && !message.textContent().trimmed().isEmpty();
}

QStringList reportsIn(const RoutineExecution& thread)
{
    QStringList reports;
    for (const RichMessage& message : thread.messages())
        if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
            reports << message.textContent();
    return reports;
}

// Whether the thread's newest report has been answered: its turn is over.
bool answeredItsReport(const RoutineExecution& thread)
{
    const QList<RichMessage>& messages = thread.messages();
    const auto report = std::find_if(messages.crbegin(), messages.crend(), [](const RichMessage& message) {
        return message.role == MessageRole::user && message.textContent().startsWith("[Report from");
    });
    return report != messages.crend() && std::any_of(messages.crbegin(), report, isAnswerRow);
}

// The thread's calls of the tool that hands a task over.
qsizetype handOversIn(const RoutineExecution& thread)
{
    qsizetype calls = 0;
    for (const RichMessage& message : thread.messages())
        for (const MessageContent& block : message.content)
            if (const auto* call = block.as<ToolCallContent>(); call && call->toolName.endsWith("RedirectToAgent"))
                ++calls;
    return calls;
}

qsizetype rowsReading(const RoutineExecution& thread, const QString& text)
{
    return std::count_if(thread.messages().cbegin(), thread.messages().cend(),
                         [&](const RichMessage& message) { return message.textContent() == text; });
}

RoutineExecution* threadOf(AgentSessionManager& manager, const QString& agentId)
{
    for (auto* thread : manager.activeExecutions())
        if (thread->agent().id == agentId)
            return thread;
    return nullptr;
}

bool anyWorks(AgentSessionManager& manager)
{
    const auto threads = manager.activeExecutions();
    return std::any_of(threads.cbegin(), threads.cend(),
                       [](const RoutineExecution* thread) { return thread->isProcessing() || thread->isBooting(); });
}

// Codex's notice that it lost the model server and tries again, as the real
// tool printed it while the server was down.
QJsonObject codexReconnecting()
{
    QFile fixture(test::sourceDir() + "/tests/agents/providers/fixtures/codex/reconnecting.jsonl");
    if (fixture.open(QIODevice::ReadOnly))
        for (const QByteArray& line : fixture.readAll().split('\n'))
            if (line.contains("Reconnecting"))
                return QJsonDocument::fromJson(line).object();
    return {};
}

QJsonObject codexAnswer(const QString& text)
{
    return QJsonObject{{"type", "item.completed"},
                       {"item", QJsonObject{{"id", "item_1"}, {"type", "agent_message"}, {"text", text}}}};
}

// Hana's turn that gives Olga a task, with either tool; in Olga's own thread
// when `ownThread`.
QJsonObject handOverToOlga(const QString& context, bool ownThread)
{
    QJsonObject input{{"target", "Olga"}, {"context", context}};
    if (ownThread)
        input["thread"] = "existing";
    const QJsonObject codexCall{{"type", "item.started"},
                                {"item", QJsonObject{{"id", "item_call"}, {"type", "mcp_tool_call"}, {"server", "velmo"},
                                                     {"tool", "RedirectToAgent"}, {"arguments", input}, {"status", "in_progress"}}}};
    QJsonObject handOver = rule(kHana, "hand over", {toolUse("r1", "mcp__velmo__RedirectToAgent", input), resultEvent("Handed over.")});
    handOver["codexEvents"] = QJsonArray{codexCall};
    return handOver;
}

// A rule that both stand-ins play: `claude` its events, `codex` its own.
QJsonObject bothTools(const QString& agent, const QString& contains, const QJsonArray& claudeEvents, const QJsonArray& codexEvents)
{
    QJsonObject played = rule(agent, contains, claudeEvents);
    played["codexEvents"] = codexEvents;
    return played;
}

// A line of the answer, then the start of another line that never ends.
QByteArray partOfAnAnswerThenACutLine(AIProvider provider, const QString& text)
{
    if (provider == AIProvider::claude)
        return QJsonDocument(assistantText(text)).toJson(QJsonDocument::Compact) + "\n" + R"({"type":"assistant","mess)";
    return QJsonDocument(codexAnswer(text)).toJson(QJsonDocument::Compact) + "\n" + R"({"type":"item.comp)";
}

void useTool(SessionFixture& f, AIProvider provider)
{
    f.installFakeCodex();
    f.environment.setProvider(provider);
}

// The stand-in `codex` ends its turn with this, after the rule's events and
// its hold, instead of an answer of its own.
void endCodexTurnAfterItsEvents(const SessionFixture& f, QJsonObject& rule)
{
    QFile end(f.tools.filePath("codex-turn-end.jsonl"));
    if (end.open(QIODevice::WriteOnly))
        end.write(R"({"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1}})" "\n");
    rule["rawFile"] = end.fileName();
}

} // namespace

class TestTurnEnds : public QObject {
    Q_OBJECT

private slots:
    // Olga's tool prints an error line, or Codex's "Reconnecting…", and answers
    // `pauseMs` later. From the notice's row to the answer the thread works
    // (Stop shows, not Send), keeps its slot and nobody waiting is told; then
    // the turn ends with its answer, which is what the caller hears, the notice
    // shown in it as a part of the turn.
    void aTurnGoesOnAfterANoticeItsToolRecoversFrom_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<QString>("notice"); // how the tool says it
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QString>("waiter");
        const QList<std::pair<AIProvider, QString>> notices{{AIProvider::claude, "an error event"},
                                                            {AIProvider::claude, "an error line"},
                                                            {AIProvider::codex, "Reconnecting…"}};
        for (const auto& [provider, notice] : notices)
            for (int pauseMs : {200, 1500})
                for (const QString waiter : {"the user", "a caller"})
                    QTest::newRow(qPrintable(QString("%1, %2, the answer %3 s later, %4 waits")
                                                 .arg(rawValue(provider), notice).arg(pauseMs / 1000.0).arg(waiter)))
                        << provider << notice << pauseMs << waiter;
    }
    void aTurnGoesOnAfterANoticeItsToolRecoversFrom()
    {
        QFETCH(AIProvider, provider);
        QFETCH(QString, notice);
        QFETCH(int, pauseMs);
        QFETCH(QString, waiter);
        SessionFixture f;
        useTool(f, provider);
        const QString answer = "Olga counted 42 boxes";
        QJsonArray claudeEvents;
        QString noticeText;
        if (notice == "an error event") {
            noticeText = "Overloaded";
            claudeEvents << QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", noticeText}}}};
        } else {
            noticeText = "PreToolUse hook error: lint.sh exited with status 1";
            QFile line(f.tools.filePath("hook-warning.txt"));
            QVERIFY(line.open(QIODevice::WriteOnly));
            line.write(noticeText.toUtf8() + '\n');
            claudeEvents << QJsonObject{{"rawFile", line.fileName()}};
        }
        claudeEvents << QJsonObject{{"pauseMs", pauseMs}} << assistantText(answer) << resultEvent(answer);
        const QJsonObject reconnecting = codexReconnecting();
        QVERIFY2(!reconnecting.isEmpty(), "the recorded notice of the real codex");
        if (provider == AIProvider::codex)
            noticeText = reconnecting["message"].toString();
        const QJsonArray codexEvents{reconnecting, QJsonObject{{"pauseMs", pauseMs}}, codexAnswer(answer)};
        QJsonObject counts = bothTools(kOlga, "Count the boxes", claudeEvents, codexEvents);
        endCodexTurnAfterItsEvents(f, counts);
        f.useRules({handOverToOlga("Count the boxes", false), counts});
        f.load();

        QPointer<RoutineExecution> hana;
        QPointer<RoutineExecution> olga;
        if (waiter == "a caller") {
            f.manager->createStandbySession(*f.manager->agent(kHana), false, true);
            hana = f.manager->activeExecution();
            f.manager->bootExecution(hana, QString("hand over the count"));
            VELMO_VERIFY_STEP("Olga has Hana's task", (olga = threadOf(*f.manager, kOlga)) && !f.turnsOf(kOlga).isEmpty(), 20000);
        } else {
            QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(kOlga), true, false));
            olga = threadOf(*f.manager, kOlga);
            QVERIFY(olga);
            f.manager->sendTurn(olga, ThreadTurn::userText("Count the boxes"));
        }

        // Whatever would end the turn before its answer: the thread idle, its slot back, its caller told.
        const auto rowOf = [&](const std::function<bool(const RichMessage&)>& matches) {
            const auto& rows = olga->messages();
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                if (matches(rows[i]))
                    return i;
            return qsizetype(-1);
        };
        const auto noticeRow = [&] { return rowOf([&](const RichMessage& m) { return isErrorRow(m) && m.textContent().contains(noticeText); }); };
        const auto answerRow = [&] { return rowOf([&](const RichMessage& m) { return isAnswerRow(m) && m.textContent() == answer; }); };
        QStringList faults;
        std::optional<bool> slotHeld;
        const auto check = [&] {
            if (!olga || noticeRow() < 0 || answerRow() > noticeRow())
                return;
            if (!slotHeld)
                slotHeld = olga->holdsProcessSlot();
            if (!olga->isProcessing())
                faults << "the thread showed idle (Send back where Stop was) while its tool still worked";
            if (*slotHeld && !olga->holdsProcessSlot())
                faults << "the turn's slot was given back while its tool still worked";
            if (hana && !reportsIn(*hana).isEmpty())
                faults << "Hana was told \"" + reportsIn(*hana).join(" | ") + "\" before Olga answered";
        };
        connect(olga, &RoutineExecution::messagesChanged, this, check);
        connect(olga, &RoutineExecution::isProcessingChanged, this, check);
        connect(f.manager->processGate(), &ProcessConcurrencyGate::activeSlotsChanged, this, check);
        if (hana)
            connect(hana, &RoutineExecution::messagesChanged, this, check);

        VELMO_VERIFY_STEP("the notice shows in Olga's thread", olga && noticeRow() >= 0, 20000);
        VELMO_VERIFY_STEP("Olga's answer comes after the notice", olga && answerRow() > noticeRow(), 20000);
        VELMO_VERIFY_STEP("every turn has ended", !anyWorks(*f.manager) && (!hana || !reportsIn(*hana).isEmpty()), 20000);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QCOMPARE(olga->messages().last().textContent(), answer);
        if (hana)
            QCOMPARE(reportsIn(*hana), QStringList{"[Report from Olga]\n\n" + noticeText + "\n\n" + answer});
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
    }

    // A second message is sent while the first one's turn runs; the first
    // turn answers, then the tool ends in the middle of the second turn's
    // line. The second turn says that its tool ended before it finished, as
    // the first would have (seen once a third message is answered).
    void aSecondMessagesTurnThatEndsEarlySaysSo_data()
    {
        QTest::addColumn<AIProvider>("provider");
        for (AIProvider provider : kAllProviders)
            QTest::newRow(qPrintable(rawValue(provider))) << provider;
    }
    void aSecondMessagesTurnThatEndsEarlySaysSo()
    {
        QFETCH(AIProvider, provider);
        SessionFixture f;
        useTool(f, provider);
        QFile cut(f.tools.filePath("cut.raw"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(partOfAnAnswerThenACutLine(provider, "part of the second answer"));
        cut.close();
        // `claude` answers the first message once the second has come, then
        // ends inside the second's line; each `codex` exec runs one message,
        // the second's prompt carrying the first (its rule comes first).
        // (A rule with "exit" is an exec that fails to `codex`: each tool gets its own.)
        QJsonObject second = rule(kHana, "bravo", {QJsonObject{{"rawFile", cut.fileName()}}});
        if (provider == AIProvider::claude)
            second["exit"] = 0;
        else
            second["rawFile"] = cut.fileName();
        QJsonObject first = bothTools(kHana, "alpha", {QJsonObject{{"awaitTurn", true}}, assistantText("first answer"),
                                                      resultEvent("first answer")},
                                      {codexAnswer("first answer")});
        first["holdMs"] = 1500;
        endCodexTurnAfterItsEvents(f, first);
        QJsonObject answersThird = bothTools(kHana, "charlie", {assistantText("third answer"), resultEvent("third answer")},
                                      {codexAnswer("third answer")});
        endCodexTurnAfterItsEvents(f, answersThird);
        f.useRules({answersThird, second, first});
        f.load();
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(kHana), true, true));
        QPointer<RoutineExecution> hana = f.manager->activeExecution();
        QVERIFY(hana);
        f.manager->sendTurn(hana, ThreadTurn::userText("hello"));
        VELMO_VERIFY_STEP("the thread's first turn", f.turnsOf(kHana).size() == 1 && !anyWorks(*f.manager), 20000);
        f.manager->sendTurn(hana, ThreadTurn::userText("alpha"));
        VELMO_VERIFY_STEP("the tool has the first message", f.turnsOf(kHana).size() == 2 && hana->isProcessing(), 20000);
        std::optional<std::optional<TurnFailure>> secondSent;
        awaitInto(f.manager->sendTurn(hana, ThreadTurn::userText("bravo")), &secondSent);
        // The tool's end has been read: claude's thread let its process go, codex's exec of the second message ended.
        VELMO_VERIFY_STEP("the tool ended in the second turn", rowsReading(*hana, "part of the second answer") == 1
                              && (provider == AIProvider::claude ? !hana->isBooted() : secondSent.has_value()), 20000);
        // A third message's answer comes after whatever the second turn's end says.
        f.manager->sendTurn(hana, ThreadTurn::userText("charlie"));
        VELMO_VERIFY_STEP("the third message is answered", rowsReading(*hana, "third answer") == 1 && !anyWorks(*f.manager), 20000);

        QCOMPARE(rowsReading(*hana, "first answer"), 1);
        const auto& rows = hana->messages();
        const auto rowReading = [&](const QString& text) {
            return std::find_if(rows.cbegin(), rows.cend(), [&](const RichMessage& m) { return m.textContent() == text; });
        };
        const QString told = BaseAIService::unfinishedTurnText(provider);
        const bool saysSo = std::any_of(rowReading("part of the second answer"), rowReading("third answer"), [&](const RichMessage& m) {
            return isErrorRow(m) && m.textContent().startsWith(told);
        });
        QVERIFY2(saysSo, qPrintable("the second turn ended in silence: no row says \"" + told + "\""));
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
    }

    // `claude` answers a message with a line too long to read, which ends
    // that turn in words; it answers the next one, then ends: no turn was
    // open, and nothing says one was cut. (Each Codex message is an exec of
    // its own, whose end its own turn's end precedes.)
    void aToolThatEndsAfterItsLastTurnSaysNoTurnWasCut()
    {
        SessionFixture f;
        QJsonObject bravo = rule(kHana, "bravo", {assistantText("second answer"), resultEvent("second answer")});
        bravo["exit"] = 0;
        f.useRules({bravo, rule(kHana, "alpha", {QJsonObject{{"longMB", 34}}})});
        f.load();
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(kHana), true, true));
        QPointer<RoutineExecution> hana = f.manager->activeExecution();
        QVERIFY(hana);
        f.manager->sendTurn(hana, ThreadTurn::userText("alpha"));
        VELMO_VERIFY_STEP("the long answer's turn ends in words",
                          rowsReading(*hana, BaseAIService::droppedLineText()) == 1 && !anyWorks(*f.manager), 60000);
        f.manager->sendTurn(hana, ThreadTurn::userText("bravo"));
        VELMO_VERIFY_STEP("the second answer, then the tool's end",
                          rowsReading(*hana, "second answer") == 1 && !hana->isBooted(), 20000);
        const QString told = BaseAIService::unfinishedTurnText(AIProvider::claude);
        for (const RichMessage& message : hana->messages())
            QVERIFY2(!message.textContent().startsWith(told), qPrintable("a turn shows as cut: \"" + message.textContent().left(200) + "\""));
    }

    // Olga, in her own thread, has shown her whole answer to Hana's task when
    // the user types to her; then the tool's result repeats the answer. Her
    // thread shows the answer once and Hana's report holds it once; the
    // user's message is answered after.
    void aReportHoldsTheAnswerOnce_data()
    {
        QTest::addColumn<AIProvider>("provider");
        for (AIProvider provider : kAllProviders)
            QTest::newRow(qPrintable(rawValue(provider))) << provider;
    }
    void aReportHoldsTheAnswerOnce()
    {
        QFETCH(AIProvider, provider);
        SessionFixture f;
        useTool(f, provider);
        const QString answer = "42 boxes";
        QJsonObject free = bothTools(kOlga, "are you free", {assistantText("Free at 3."), resultEvent("Free at 3.")},
                                     {codexAnswer("Free at 3.")});
        QJsonObject counts = bothTools(kOlga, "Count the boxes",
                                       {assistantText(answer), QJsonObject{{"awaitTurn", true}}, resultEvent(answer)},
                                       {codexAnswer(answer)});
        counts["holdMs"] = 1500; // codex: the exec runs on after its answer
        endCodexTurnAfterItsEvents(f, counts);
        f.useRules({handOverToOlga("Count the boxes", true), free, counts});
        f.load();
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(kOlga), true, false));
        QPointer<RoutineExecution> olga = threadOf(*f.manager, kOlga);
        QVERIFY(olga);
        f.manager->bootExecution(olga, QString("hello"));
        VELMO_VERIFY_STEP("the user's first turn with Olga", f.turnsOf(kOlga).size() == 1 && !olga->isProcessing(), 20000);

        f.manager->createStandbySession(*f.manager->agent(kHana), false, true);
        QPointer<RoutineExecution> hana = f.manager->activeExecution();
        f.manager->bootExecution(hana, QString("hand over the count"));
        VELMO_VERIFY_STEP("Olga's whole answer to Hana's task shows", rowsReading(*olga, answer) == 1, 20000);
        f.manager->sendTurn(olga, ThreadTurn::userText("are you free at 3?"));
        // Once Hana has answered her report, a task she handed over again would show.
        VELMO_VERIFY_STEP("Hana has answered her report and the user has his answer",
                          answeredItsReport(*hana) && rowsReading(*olga, "Free at 3.") == 1 && !anyWorks(*f.manager), 30000);
        QVERIFY2(handOversIn(*hana) == 1,
                 qPrintable(QString("Hana handed the count over %1 times: her report was taken for a new request").arg(handOversIn(*hana))));

        QVERIFY2(reportsIn(*hana) == QStringList{"[Report from Olga]\n\n" + answer},
                 qPrintable("Hana's reports: \"" + reportsIn(*hana).join("\" | \"") + "\""));
        QVERIFY2(rowsReading(*olga, answer) == 1,
                 qPrintable(QString("Olga's thread shows her answer %1 times").arg(rowsReading(*olga, answer))));
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
    }
};

VELMO_TEST_MAIN(TestTurnEnds)
#include "tst_turn_ends.moc"
