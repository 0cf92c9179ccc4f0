// However a caller's thread ends, what it handed over stays with it: each
// child's report is kept in the caller's stored conversation, in the order the
// caller would have seen it, a chain starts no further step, a child still
// waiting for its slot never starts, and no wait is left stored, also after a
// restart. Rows: every way the caller ends x every kind of child. And a
// report is the answer to its own task, whatever happens in the child's
// thread while the caller waits.
#include "SessionFixture.h"

#include "agents/providers/BaseAIService.h"
#include "persistence/ChatPersistenceService.h"
#include "support/AwaitInto.h"
#include "support/TestShard.h"
#include "support/TestWatchdog.h"

#include <QRegularExpression>

using namespace velmo;

namespace {

const QString kHana = QStringLiteral("sales/hana");
const QString kRex = QStringLiteral("sales/rex");
const QString kOlga = QStringLiteral("ops/olga");
const QByteArray kSalesWithoutHana = "# Agents\n## Rex\nSells\n";

// Hana's turn that hands the work over, by the kind of child.
QJsonObject handOver(const QString& kind)
{
    const QJsonObject rex{{"target", "Rex"}, {"context", "Price it"}};
    const QJsonObject olga{{"target", "Olga"}, {"context", "Count the boxes"}};
    QJsonObject call;
    if (kind == "parallel")
        call = toolUse("m1", "mcp__velmo__RedirectToMultipleAgents", QJsonObject{{"targets", QJsonArray{rex, olga}}});
    else if (kind == "chain")
        call = toolUse("c1", "mcp__velmo__ChainAgents", QJsonObject{{"steps", QJsonArray{rex, olga}}});
    else
        call = toolUse("r1", "mcp__velmo__RedirectToAgent", olga);
    return rule(kHana, "hand over", {call, resultEvent("Handed over.")});
}

RoutineExecution* listedThreadOf(AgentSessionManager& manager, const QString& agentId)
{
    for (auto* thread : manager.activeExecutions())
        if (thread->agent().id == agentId)
            return thread;
    return nullptr;
}

// The reports in a stored thread, oldest first.
QStringList storedReports(const SessionFixture& f, const QString& persistedId)
{
    QStringList reports;
    for (const RichMessage& message : ThreadStore(f.storage.context.get()).latestMessages(persistedId))
        if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
            reports << message.textContent();
    return reports;
}

// A flood of error lines shows as one error or several, however their times
// fall: its lines read as one "Rate limited…" here.
QString withFloodFolded(QString text)
{
    static const QRegularExpression flood("Rate limited(\\n+Rate limited)*");
    return text.replace(flood, "Rate limited…");
}

QStringList reportsIn(const RoutineExecution& thread)
{
    QStringList reports;
    for (const RichMessage& message : thread.messages())
        if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
            reports << withFloodFolded(message.textContent());
    return reports;
}

// The app starts again on the same store; `change` runs while it is closed.
void restart(SessionFixture& f, const std::function<void()>& change = {})
{
    f.manager.reset();
    if (change)
        change();
    f.storage.reopen();
    f.manager = f.makeManager();
    f.manager->setModelContext(f.storage.context.get());
    f.load();
}

// Hana's first turn hands the work over (a redirect to Olga, or a chain of
// Rex and then Olga), whose first child answers after `answersAfterMs` (by
// default not within the test); Hana's turn is over and that child has its
// task. Null when that did not happen.
RoutineExecution* handOverWork(SessionFixture& f, const QString& kind = "redirect", int answersAfterMs = 30000)
{
    f.useRules({handOver(kind), rule(kHana, "", {assistantText("Hana done"), resultEvent("Hana done")}),
                rule(kRex, "", {assistantText("price 10"), resultEvent("price 10")}, answersAfterMs),
                rule(kOlga, "", {assistantText("42 boxes"), resultEvent("42 boxes")}, kind == "chain" ? 0 : answersAfterMs)});
    f.load();
    f.manager->createStandbySession(*f.manager->agent(kHana), false, true);
    RoutineExecution* caller = f.manager->activeExecution();
    f.manager->bootExecution(caller, QString("hand over the work"));
    const QString first = kind == "chain" ? kRex : kOlga;
    const bool handedOver = QTest::qWaitFor(
        [&] { return listedThreadOf(*f.manager, first) && f.turnsOf(first).size() == 1 && !caller->isProcessing(); }, 10000);
    return handedOver ? caller : nullptr;
}

QString reasonOf(const QString& end)
{
    if (end.startsWith("close"))
        return "the user closed the thread";
    if (end == "clear")
        return "the user cleared the thread";
    if (end == "archive")
        return "the user archived the thread";
    if (end == "workspace closed")
        return "the workspace was closed before it answered";
    if (end == "app quit" || end == "removed while closed")
        return "the app quit before it answered";
    return "its agent left the organization";
}

bool endsWithTheApp(const QString& end)
{
    return end == "app quit" || end == "workspace closed" || end == "removed while closed";
}

// What Hana's stored conversation holds at the end, in order.
QStringList expectedReports(const QString& end, const QString& kind)
{
    const QString reason = reasonOf(end);
    if (end == "delete")
        return {};
    if (kind == "queued")
        return {"[Report from Olga] failed: " + reason + (endsWithTheApp(end) ? "" : " before it started")};
    if (endsWithTheApp(end)) {
        // Nobody answered: the callers hear in the order they gave the tasks.
        if (kind == "parallel")
            return {"[Report from Rex] failed: " + reason, "[Report from Olga] failed: " + reason};
        return {(kind == "chain" ? "[Report from Rex] failed: " : "[Report from Olga] failed: ") + reason};
    }
    // The children ran to their answers: in the order they came (Olga is quicker).
    if (kind == "parallel")
        return {"[Report from Olga]\n\n42 boxes", "[Report from Rex]\n\nprice 10"};
    if (kind == "chain")
        return {"[Report from Rex]\n\nprice 10\n\n[Chain stopped after step 1 of 2: the caller's thread ended]"};
    return {"[Report from Olga]\n\n42 boxes"};
}

// Whether Hana's record is archived, live or gone at the end.
QString callerFiling(const QString& end)
{
    if (end == "delete")
        return "deleted";
    return end == "app quit" || end == "workspace closed" ? "live" : "archived";
}

// A turn of `caller` that hands Olga a task, for her own thread (where the
// user talks to her) or for a thread made for it.
QJsonObject handOverToOlga(const QString& caller, const QString& context, const QString& thread)
{
    QJsonObject input{{"target", "Olga"}, {"context", context}};
    if (thread == "her own")
        input["thread"] = "existing";
    return rule(caller, "hand over", {toolUse("r1", "mcp__velmo__RedirectToAgent", input), resultEvent("Handed over.")});
}

// How Olga's turn on Hana's task ("Count the boxes") goes, by what happens meanwhile.
QJsonObject olgaCounts(const QString& happening)
{
    const QString task = "Count the boxes";
    if (happening == "user's message")
        return rule(kOlga, task, {assistantText("Counting: aisle 1 has 20,"), QJsonObject{{"awaitTurn", true}},
                                  assistantText("aisle 2 has 22: 42 boxes"), resultEvent("aisle 2 has 22: 42 boxes")});
    // The end of a turn that failed: the error before it is why.
    const QJsonObject failedEnd{{"type", "result"}, {"subtype", "error_during_execution"}, {"is_error", true},
                                {"session_id", "$SESSION"}};
    if (happening == "error")
        return rule(kOlga, task, {assistantText("Counting"),
                                  QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", "Overloaded"}}}}, failedEnd});
    // A warning printed after the answer, just before the turn's answered end.
    if (happening == "error, then the answered end")
        return rule(kOlga, task, {assistantText("42 boxes"),
                                  QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", "Overloaded"}}}},
                                  resultEvent("42 boxes")});
    // An error line, then nothing until the user stops the turn or the app quits.
    if (happening == "error, then stop" || happening == "error, then restart")
        return rule(kOlga, task, {assistantText("Counting"),
                                  QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", "Overloaded"}}}},
                                  QJsonObject{{"pauseMs", 30000}}, assistantText("42 boxes"), resultEvent("42 boxes")});
    // An error line, then the tool ends with no result.
    if (happening == "error, then the exit") {
        QJsonObject ends = rule(kOlga, task, {assistantText("Counting"),
                                  QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", "Overloaded"}}}},
                                  QJsonObject{{"pauseMs", 500}}});
        ends["exit"] = 0;
        return ends;
    }
    if (happening == "error, then the answer")
        return rule(kOlga, task, {assistantText("Counting"),
                                  QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", "Overloaded"}}}},
                                  assistantText("42 boxes"), resultEvent("42 boxes")});
    if (happening.startsWith("error flood")) {
        // Error lines for longer than the fold keeps them in one message.
        QJsonArray events{assistantText("Counting")};
        for (int line = 0; line < 16; ++line)
            events << QJsonObject{{"type", "error"}, {"error", QJsonObject{{"message", "Rate limited"}}}}
                   << QJsonObject{{"pauseMs", 100}};
        if (happening == "error flood, then the answer")
            events << assistantText("42 boxes") << resultEvent("42 boxes");
        if (happening == "error flood")
            events << failedEnd;
        QJsonObject flood = rule(kOlga, task, events);
        if (happening == "error flood, then the exit")
            flood["exit"] = 1;
        return flood;
    }
    if (happening == "dropped line")
        return rule(kOlga, task, {QJsonObject{{"longMB", 34}}});
    if (happening == "process end") {
        QJsonObject ends = rule(kOlga, task, {assistantText("Counting")}, 300);
        ends["exit"] = 1;
        return ends;
    }
    // Stopped or quit while it works; else slow enough for a second caller's task to come meanwhile.
    const int answersAfterMs = happening == "stop" || happening == "restart" ? 30000 : 1500;
    return rule(kOlga, task, {assistantText("42 boxes"), resultEvent("42 boxes")}, answersAfterMs);
}

RoutineExecution* threadHolding(AgentSessionManager& manager, const QString& agentId, const QString& text)
{
    for (auto* thread : manager.activeExecutions())
        if (thread->agent().id == agentId)
            for (const RichMessage& message : thread->messages())
                if (message.textContent() == text)
                    return thread;
    return nullptr;
}

bool hasAnswer(const RoutineExecution& thread, const QString& text)
{
    return std::any_of(thread.messages().cbegin(), thread.messages().cend(), [&](const RichMessage& message) {
        return message.role == MessageRole::assistant && message.textContent() == text;
    });
}

bool anyWorks(AgentSessionManager& manager)
{
    const auto threads = manager.activeExecutions();
    return std::any_of(threads.cbegin(), threads.cend(),
                       [](const RoutineExecution* thread) { return thread->isProcessing() || thread->isBooting(); });
}

} // namespace

class TestCallerEnds : public QObject {
    Q_OBJECT

private slots:
    void aCallersEndKeepsWhatItHandedOver_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("kind");
        const QStringList ends{"close", "close at once", "clear", "archive", "delete", "template", "removed on disk",
                               "removed while closed", "workspace closed", "app quit"};
        int row = 0;
        for (const QString& end : ends)
            for (const QString& kind : QStringList{"redirect", "parallel", "chain", "queued"})
                if (!(end == "close at once" && kind == "queued")) // queued, it is not booting yet
                    if (velmo::test::inThisShard(row++))
                        QTest::newRow(qPrintable(end + ", " + kind)) << end << QString(kind);
    }
    void aCallersEndKeepsWhatItHandedOver()
    {
        QFETCH(QString, end);
        QFETCH(QString, kind);
        SessionFixture f;
        f.useRules({handOver(kind), rule(kHana, "", {assistantText("Hana done"), resultEvent("Hana done")}),
                    rule(kRex, "", {assistantText("price 10"), resultEvent("price 10")}, 2000),
                    rule(kOlga, "", {assistantText("42 boxes"), resultEvent("42 boxes")}, 1000)});
        f.load();
        f.manager->createStandbySession(*f.manager->agent(kHana), false, true);
        RoutineExecution* caller = f.manager->activeExecution();
        const QString callerId = caller->persistedId();
        f.manager->bootExecution(caller, QString("hello"));
        QTRY_VERIFY2_WITH_TIMEOUT(!caller->isProcessing() && f.turnsOf(kHana).size() == 1, "Hana's first turn", 10000);
        ProcessConcurrencyGate* gate = f.manager->processGate();
        int fillers = 0;
        if (kind == "queued")
            for (int i = gate->activeSlots(); i < gate->maxConcurrent(); ++i, ++fillers)
                gate->acquire(BootPriority::routine, "filler", [](GateDecision) {});

        f.manager->deliverTurn(caller, "hand over the work");
        const QStringList children = kind == "parallel" ? QStringList{kRex, kOlga}
                                   : kind == "chain"    ? QStringList{kRex}
                                                        : QStringList{kOlga};
        const auto handedOver = [&] {
            if (kind == "queued")
                return gate->queueLength() == 1 && !caller->isProcessing();
            for (const QString& child : children)
                if (!listedThreadOf(*f.manager, child)
                    || (end != "close at once" && (f.turnsOf(child).isEmpty() || caller->isProcessing())))
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(handedOver(), "the work handed over", 10000);
        ThreadStore store(f.storage.context.get());
        QVERIFY2(!store.waits().isEmpty(), "the wait is stored from the moment the task is given");

        f.manager->setActiveAgent(caller->agent());
        f.manager->setSelectedExecutionId(caller->id());
        if (end == "close at once")
            for (const QString& child : children)
                QVERIFY2(listedThreadOf(*f.manager, child)->isBooting(), qPrintable(child + " still boots as its caller closes"));
        if (end.startsWith("close")) {
            f.manager->closeSelectedThread();
        } else if (end == "clear") {
            f.manager->clearCurrentSession();
        } else if (end == "archive") {
            f.manager->finalizeExecution(caller, FinalizationReason::userArchived);
        } else if (end == "delete") {
            f.manager->finalizeExecution(caller, FinalizationReason::userDeleted);
        } else if (end == "template") {
            f.write(".velmo/organization/sales/_agents.md", kSalesWithoutHana);
            f.load();
        } else if (end == "removed on disk") {
            f.write(".velmo/organization/sales/_agents.md", kSalesWithoutHana);
            f.manager->reloadOrganization(); // as the folder watch does
        } else if (end == "removed while closed") {
            f.manager->tearDownThreads(); // as the app's quit does
            restart(f, [&] { f.write(".velmo/organization/sales/_agents.md", kSalesWithoutHana); });
        } else if (end == "workspace closed") {
            f.manager->endWaitsOfClosedWorkspace(); // as closing the workspace does
            f.manager->tearDownThreads();
            restart(f);
        } else if (end == "app quit") {
            f.manager->tearDownThreads();
            restart(f);
        }
        store = ThreadStore(f.storage.context.get());
        // The slots the queued child waited for come free: it must not take one now.
        if (fillers > 0 && !endsWithTheApp(end)) {
            for (int i = 0; i < fillers; ++i)
                gate->release();
            VELMO_VERIFY_STEP("every freed slot given back", gate->activeSlots() == 0 && gate->queueLength() == 0, 10000);
        }

        // Where the reports are: in Hana's stored conversation, in order, each once.
        const QStringList expected = expectedReports(end, kind);
        if (end == "delete") {
            QVERIFY(!store.session(callerId));
            QVERIFY2(store.waits().isEmpty(), "a caller deleted takes its children's waits with it");
            // Her children still run to their own answers; nobody waits for them.
            if (kind == "redirect" || kind == "parallel")
                QTRY_VERIFY2_WITH_TIMEOUT(listedThreadOf(*f.manager, kOlga)
                                              && !listedThreadOf(*f.manager, kOlga)->isProcessing()
                                              && f.turnsOf(kOlga).size() == 1,
                                          "Olga answered", 10000);
            if (kind == "parallel" || kind == "chain")
                QTRY_VERIFY2_WITH_TIMEOUT(listedThreadOf(*f.manager, kRex)
                                              && !listedThreadOf(*f.manager, kRex)->isProcessing(),
                                          "Rex answered", 10000);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(storedReports(f, callerId).size() >= expected.size() && !expected.isEmpty(),
                                      qPrintable(storedReports(f, callerId).join(" | ")), 15000);
            QCOMPARE(storedReports(f, callerId), expected);
            const auto record = store.session(callerId);
            QVERIFY(record);
            QCOMPARE(record->isArchived(), callerFiling(end) == "archived");
        }
        QVERIFY2(store.waits().isEmpty(), "no wait left stored");
        // No later step of a chain starts, no queued child starts.
        if (kind == "chain" || kind == "queued") {
            QVERIFY(!listedThreadOf(*f.manager, kOlga) || kind == "queued");
            QVERIFY(f.turnsOf(kOlga).isEmpty());
        }
        // The child's side: a queued one is archived with its task.
        if (kind == "queued") {
            QVERIFY(!listedThreadOf(*f.manager, kOlga));
            const auto archived = store.archivedSessions({f.manager->threadPaths().filed}, std::nullopt, 20);
            const bool kept = std::any_of(archived.cbegin(), archived.cend(), [&](const auto& record) {
                const QList<RichMessage> stored = store.latestMessages(record->id());
                return record->agentId() == std::optional<QString>(kOlga) && !stored.isEmpty()
                    && stored.first().textContent() == "[Task from Hana] Count the boxes";
            });
            QVERIFY2(kept, "the queued task is archived with its thread");
        }

        // After a restart too: nothing is told again, nothing waits.
        restart(f);
        store = ThreadStore(f.storage.context.get());
        QVERIFY(store.waits().isEmpty());
        if (end == "delete")
            return;
        QCOMPARE(storedReports(f, callerId), expected);
        if (callerFiling(end) == "archived")
            f.manager->restoreArchivedSession(store.session(callerId)); // Archived Chats -> Restore
        RoutineExecution* restored = f.manager->executionByPersistedId(callerId);
        QVERIFY(restored);
        QCOMPARE(reportsIn(*restored), expected);
        // Held for Hana's next turn: her agent has not had them yet.
        for (const RichMessage& message : restored->messages())
            if (message.textContent().startsWith("[Report from"))
                QCOMPARE(message.status, MessageStatus::sending);
    }

    // Hana hands Olga a task, for her own thread or for a new one. Whatever
    // happens in Olga's thread while Hana waits, Hana hears the answer to her task, whole, or
    // the true reason it did not come, once; the answer to a user's turn goes
    // to nobody else; no slot stays taken and no wait stays stored.
    void aReportIsTheAnswerToItsTask_data()
    {
        QTest::addColumn<QString>("happening");
        QTest::addColumn<QString>("thread"); // the task's: Olga's own, or one of its own
        QTest::addColumn<QString>("report");
        const QString answered = "[Report from Olga]\n\n";
        const QString failed = "[Report from Olga] failed: ";
        const QList<std::tuple<const char*, QString, QString>> happenings{
            {"nothing", "nothing", answered + "42 boxes"},
            {"a user's turn runs when the task comes", "user's turn", answered + "42 boxes"},
            {"a user's turn boots when the task comes", "user's boot", answered + "42 boxes"},
            {"her thread awaits its own child's report when the task comes", "user's hand-over", answered + "42 boxes"},
            {"a user's message during the answer", "user's message",
             answered + "Counting: aisle 1 has 20,\n\naisle 2 has 22: 42 boxes"},
            {"a second caller's task", "second caller", answered + "42 boxes"},
            {"an error line, then the turn's failed end", "error", failed + "Overloaded"},
            // The error shown in the turn is part of it; the turn ends with its answer.
            {"an error line, then the turn's answered end", "error, then the answered end",
             answered + "42 boxes\n\nOverloaded"},
            {"an error line the answer goes on after", "error, then the answer",
             answered + "Counting\n\nOverloaded\n\n42 boxes"},
            {"error lines for more than a second, then the turn's failed end", "error flood", failed + "Rate limited…"},
            {"error lines for more than a second, then the process's end", "error flood, then the exit",
             failed + "the agent process ended"},
            {"error lines for more than a second the answer goes on after", "error flood, then the answer",
             answered + "Counting\n\nRate limited…\n\n42 boxes"},
            {"a dropped line", "dropped line", failed + BaseAIService::droppedLineText()},
            {"the process's end", "process end", failed + "the agent process ended"},
            {"Stop", "stop", failed + "the user stopped the thread"},
            {"a restart", "restart", failed + "the app quit before it answered"},
            // The turn an error line did not end ends as the user or the quit ended it.
            {"an error line, then the process's end", "error, then the exit", failed + "the agent process ended"},
            {"an error line, then Stop", "error, then stop", failed + "the user stopped the thread"},
            {"an error line, then a restart", "error, then restart", failed + "the app quit before it answered"}};
        for (const auto& [name, happening, report] : happenings)
            for (const QString thread : {"her own", "its own"})
                // A thread made for the task runs no user's turn, and takes the user's message once its first answer ended.
                if (thread == "her own" || !happening.startsWith("user's"))
                    QTest::newRow(qPrintable(QString(name) + ", in " + thread + " thread")) << happening << thread << report;
    }
    void aReportIsTheAnswerToItsTask()
    {
        QFETCH(QString, happening);
        QFETCH(QString, thread);
        QFETCH(QString, report);
        SessionFixture f;
        f.useRules({rule(kOlga, "ask Rex to weigh",
                         {toolUse("w1", "mcp__velmo__RedirectToAgent", QJsonObject{{"target", "Rex"}, {"context", "Weigh the boxes"}}),
                          resultEvent("Asked Rex.")}),
                    rule(kRex, "Weigh the boxes", {QJsonObject{{"awaitFile", "Rex weighs"}}, assistantText("12 kg"), resultEvent("12 kg")}),
                    handOverToOlga(kHana, "Count the boxes", thread), handOverToOlga(kRex, "Price the boxes", thread),
                    olgaCounts(happening),
                    rule(kOlga, "Price the boxes", {assistantText("price 10"), resultEvent("price 10")}),
                    rule(kOlga, "draft the memo", {assistantText("Memo drafted."), resultEvent("Memo drafted.")}, 4000),
                    rule(kOlga, "are you free", {assistantText("Free at 3."), resultEvent("Free at 3.")}),
                    rule("", "", {assistantText("ok"), resultEvent("ok")})});
        f.load();
        QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent(kOlga), true, false));
        QPointer<RoutineExecution> own = listedThreadOf(*f.manager, kOlga);
        QVERIFY(own);
        if (happening == "user's boot")
            f.environment.heldStartService = f.environment.servicesMade + 1; // her own thread's process
        f.manager->bootExecution(own, QString("hello"));
        if (happening == "user's boot")
            VELMO_VERIFY_STEP("Olga's own thread boots", own->isBooting() && !own->isProcessing(), 10000);
        else
            VELMO_VERIFY_STEP("the user's first turn with Olga", hasAnswer(*own, "ok") && !own->isProcessing(), 10000);
        if (happening == "user's turn") {
            f.manager->sendTurn(own, ThreadTurn::userText("draft the memo"));
            VELMO_VERIFY_STEP("Olga works on the user's memo", own->isProcessing() && f.turnsOf(kOlga).size() == 2, 10000);
        } else if (happening == "user's hand-over") {
            f.manager->sendTurn(own, ThreadTurn::userText("ask Rex to weigh the boxes"));
            VELMO_VERIFY_STEP("Olga's own thread awaits Rex's report",
                              own->pendingChildReportbacks() == 1 && !own->isProcessing() && f.turnsOf(kRex).size() == 1,
                              10000);
        }

        f.manager->createStandbySession(*f.manager->agent(kHana), false, true);
        QPointer<RoutineExecution> hana = f.manager->activeExecution();
        const QString hanaId = hana->persistedId();
        f.manager->bootExecution(hana, QString("hand over the count"));
        QPointer<RoutineExecution> child;
        const auto olgaHasTheTask = [&] {
            const QList<QJsonObject> turns = f.turnsOf(kOlga);
            child = threadHolding(*f.manager, kOlga, "[Task from Hana] Count the boxes");
            return child && std::any_of(turns.cbegin(), turns.cend(), [](const QJsonObject& turn) {
                return turn["text"].toString().contains("Count the boxes");
            });
        };
        if (happening == "user's boot") {
            VELMO_VERIFY_STEP("Hana's task is given to a thread of Olga's",
                              threadHolding(*f.manager, kOlga, "[Task from Hana] Count the boxes"), 10000);
            *f.environment.startReleased = true; // her own process starts, and her first turn goes on
        }
        VELMO_VERIFY_STEP("Olga has Hana's task", olgaHasTheTask(), 10000);
        // Her own thread takes the task when it is idle; busy, the task gets a thread of its own.
        const QString busyWith = happening == "user's turn" ? "ran the user's turn"
                               : happening == "user's boot" ? "still booted"
                               : happening == "user's hand-over" ? "awaited Rex's report" : "";
        if (thread == "her own" && busyWith.isEmpty())
            QVERIFY2(child == own, "Hana's task went to a thread of its own, though Olga's own thread was free");
        else if (thread == "her own")
            QVERIFY2(child != own, qPrintable("Hana's task went to Olga's own thread while it " + busyWith
                                              + ": its next turn to end was not the task's"));
        else
            QVERIFY2(child != own, "Hana's task for a thread of its own went to Olga's own thread");
        if (happening == "user's hand-over")
            f.release("Rex weighs");

        QPointer<RoutineExecution> rex;
        const QString action = happening == "error, then stop"      ? QString("stop")
                               : happening == "error, then restart" ? QString("restart")
                                                                    : happening;
        if (action != happening)
            VELMO_VERIFY_STEP("Olga's error line shows and her turn works on", hasAnswer(*child, "Overloaded") && child->isProcessing(), 10000);
        if (happening == "user's message") {
            VELMO_VERIFY_STEP("Olga's answer has begun", hasAnswer(*child, "Counting: aisle 1 has 20,"), 10000);
            f.manager->sendTurn(child, ThreadTurn::userText("are you free at 3?"));
        } else if (happening == "second caller") {
            f.manager->createStandbySession(*f.manager->agent(kRex), false, true);
            rex = f.manager->activeExecution();
            f.manager->bootExecution(rex, QString("hand over the pricing"));
        } else if (action == "stop") {
            stopAsTheChatDoes(*child);
            f.manager->reportStopped(child);
        } else if (action == "restart") {
            f.manager->tearDownThreads(); // as the app's quit does
            restart(f);
            hana = f.manager->executionByPersistedId(hanaId);
            QVERIFY(hana);
        }

        // Everything has settled: the reports are in, and no thread works.
        const auto settled = [&] {
            return hana && !reportsIn(*hana).isEmpty() && (!rex || !reportsIn(*rex).isEmpty()) && !anyWorks(*f.manager)
                && (happening != "user's turn" || hasAnswer(*own, "Memo drafted."))
                && (happening != "user's message" || hasAnswer(*child, "Free at 3."))
                && (happening != "user's boot" || hasAnswer(*own, "ok"))
                && (happening != "user's hand-over" || reportsIn(*own) == QStringList{"[Report from Rex]\n\n12 kg"});
        };
        VELMO_VERIFY_STEP("the reports are in and every thread is idle", settled(), 20000);
        QCOMPARE(reportsIn(*hana), QStringList{report});
        if (action == "restart") {
            // Nothing may start after a quit: it is held for her next turn.
            for (const RichMessage& message : hana->messages())
                if (message.textContent() == report)
                    QCOMPARE(message.status, MessageStatus::sending);
        } else {
            const QString sent = f.turnsOf(kHana).last()["text"].toString();
            QVERIFY2(withFloodFolded(sent).contains(report), qPrintable(sent));
        }
        if (rex)
            QCOMPARE(reportsIn(*rex), QStringList{"[Report from Olga]\n\nprice 10"});
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
        QVERIFY2(ThreadStore(f.storage.context.get()).waits().isEmpty(), "no wait left stored");
    }

    // Olga, whose agent left the organization while the app was closed, ends
    // before the waits left open are read: Hana hears that true reason once.
    // Olga's archived task, restored under Hana, reports nothing later, also
    // not as a report from Hana to herself.
    void aChildWhoseAgentLeftWhileClosedIsToldOnce()
    {
        SessionFixture f;
        RoutineExecution* caller = handOverWork(f);
        QVERIFY(caller);
        const QString callerId = caller->persistedId();
        const QString childId = listedThreadOf(*f.manager, kOlga)->persistedId();
        f.manager->tearDownThreads();
        restart(f, [&] { f.write(".velmo/organization/ops/_agents.md", "# Agents\n## Otto\nRuns ops\n"); });

        const QString told = "[Report from Olga] failed: its agent left the organization";
        QCOMPARE(storedReports(f, callerId), QStringList{told});
        ThreadStore store(f.storage.context.get());
        QVERIFY(store.waits().isEmpty());
        QVERIFY(store.session(childId) && store.session(childId)->isArchived());

        f.manager->restoreArchivedSession(store.session(childId)); // to Hana, the default agent
        QVERIFY(f.manager->executionByPersistedId(childId));
        restart(f);
        QCOMPARE(storedReports(f, callerId), QStringList{told});
        QVERIFY(storedReports(f, childId).isEmpty());
        QVERIFY(ThreadStore(f.storage.context.get()).waits().isEmpty());
    }

    // More threads are open than the limit keeps while Hana waits for Olga:
    // the prune takes neither the child at work nor the caller awaiting its
    // report; Hana hears Olga's answer; once both are idle, the prune takes them.
    void thePruneTakesNoThreadAtWorkOrAwaitingAReport()
    {
        SessionFixture f;
        RoutineExecution* caller = handOverWork(f, "redirect", 1500);
        QVERIFY(caller);
        QPointer<RoutineExecution> child = listedThreadOf(*f.manager, kOlga);
        QVERIFY(child && child->isProcessing());
        const QStringList ids{caller->persistedId(), child->persistedId()};
        // A limit below one: every thread not shown or just written is over it.
        ChatPersistenceService prune(*f.storage.context, [] { return ChatPersistenceSettings{true, -1, false}; }, {});
        QCoro::waitFor(prune.pruneSessionsIfNeeded(*f.manager));
        for (const QString& id : ids)
            QVERIFY2(f.manager->executionByPersistedId(id), qPrintable("the prune ended " + id + ", a thread in use"));

        const QString report = "[Report from Olga]\n\n42 boxes";
        VELMO_VERIFY_STEP("Hana hears Olga's answer and both are idle",
                          reportsIn(*caller) == QStringList{report} && !anyWorks(*f.manager), 15000);
        QCoro::waitFor(prune.pruneSessionsIfNeeded(*f.manager));
        for (const QString& id : ids)
            QVERIFY2(!f.manager->executionByPersistedId(id), qPrintable(id + ", idle, is not pruned"));
        QCOMPARE(storedReports(f, ids.first()), QStringList{report});
        QCOMPARE(f.manager->processGate()->activeSlots(), 0);
        QVERIFY(ThreadStore(f.storage.context.get()).waits().isEmpty());
    }

    // Hana, closed while her child works, is restored from Archived Chats
    // before it answers: open again, she hears the report as an open caller
    // does, at once and once, and it is not kept held beside; a chain goes on
    // to its next step for her.
    void aCallerRestoredWhileItsChildWorksHearsTheReportAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a redirect") << "redirect";
        QTest::newRow("a chain, during its first step") << "chain";
    }
    void aCallerRestoredWhileItsChildWorksHearsTheReportAtOnce()
    {
        QFETCH(QString, kind);
        SessionFixture f;
        RoutineExecution* caller = handOverWork(f, kind, 1500);
        QVERIFY(caller);
        const QString callerId = caller->persistedId();
        f.manager->setSelectedExecutionId(caller->id());
        f.manager->closeSelectedThread();
        f.manager->restoreArchivedSession(ThreadStore(f.storage.context.get()).session(callerId));
        RoutineExecution* restored = f.manager->executionByPersistedId(callerId);
        QVERIFY(restored);

        const QString report = "[Report from Olga]\n\n42 boxes";
        VELMO_VERIFY_STEP("Hana's turn with the report", f.turnsOf(kHana).size() == 2, 15000);
        QVERIFY2(f.turnsOf(kHana).last()["text"].toString().contains(report), "the report is Hana's next turn");
        VELMO_VERIFY_STEP("Hana's answer to the report", !restored->isProcessing(), 10000);
        QCOMPARE(reportsIn(*restored), QStringList{report});
        QCOMPARE(storedReports(f, callerId), QStringList{report});
        QCOMPARE(f.turnsOf(kOlga).size(), 1);
        for (const RichMessage& message : restored->messages())
            QVERIFY2(message.status != MessageStatus::sending, "nothing is left held");
        QVERIFY(ThreadStore(f.storage.context.get()).waits().isEmpty());
    }

    // Hana, closed while Olga works, is then deleted from Archived Chats: her
    // waits go with her record, as when her listed thread is deleted. Olga
    // runs on to her own answer, also across a restart, and nobody is told.
    void aCallerDeletedFromArchivedChatsTakesItsWaitsWithIt()
    {
        SessionFixture f;
        RoutineExecution* caller = handOverWork(f);
        QVERIFY(caller);
        const QString callerId = caller->persistedId();
        RoutineExecution* child = listedThreadOf(*f.manager, kOlga);
        const QString childId = child->persistedId();
        f.manager->setSelectedExecutionId(caller->id());
        f.manager->closeSelectedThread();
        f.manager->deleteArchivedSession(ThreadStore(f.storage.context.get()).session(callerId));
        QVERIFY2(ThreadStore(f.storage.context.get()).waits().isEmpty(), "Hana's waits went with her record");

        f.manager->tearDownThreads();
        restart(f);
        QVERIFY(ThreadStore(f.storage.context.get()).waits().isEmpty());
        QVERIFY2(f.manager->executionByPersistedId(childId), "Olga's thread is still listed: nobody waits for it");
        QVERIFY(storedReports(f, childId).isEmpty());
    }

    // A report held for Hana's next turn is marked sent once that send has
    // gone: a send that did not go leaves it held, and the next one carries it.
    void aHeldReportStaysHeldUntilItsSendHasGone()
    {
        SessionFixture f;
        RoutineExecution* caller = handOverWork(f);
        QVERIFY(caller);
        const QString callerId = caller->persistedId();
        f.manager->stopAllAIProcesses();
        const QString told = "[Report from Olga] failed: the user stopped every agent process";
        QTRY_COMPARE_WITH_TIMEOUT(reportsIn(*caller), QStringList{told}, 10000);
        const auto heldInStore = [&] {
            for (const RichMessage& message : ThreadStore(f.storage.context.get()).latestMessages(callerId))
                if (message.textContent() == told)
                    return message.status == MessageStatus::sending;
            return false;
        };
        QVERIFY(heldInStore());

        f.environment.unsendableService = f.environment.servicesMade + 1;
        std::optional<std::optional<BootFailure>> sent;
        awaitInto(f.manager->deliverTurn(caller, "next?"), &sent);
        QTRY_VERIFY2_WITH_TIMEOUT(sent.has_value(), "the send that does not go", 10000);
        QVERIFY(sent->has_value());
        QVERIFY2(heldInStore(), "a send that did not go leaves the report held");

        f.manager->deliverTurn(caller, "again?");
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf(kHana).size(), 2, 10000);
        const QString carried = f.turnsOf(kHana).last()["text"].toString();
        QVERIFY2(carried.contains(told + "\n\n"), qPrintable(carried));
        QTRY_VERIFY_WITH_TIMEOUT(!heldInStore(), 10000);
    }
};

QTEST_MAIN(TestCallerEnds)
#include "tst_caller_ends.moc"
