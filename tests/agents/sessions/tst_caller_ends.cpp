// However a caller's thread ends, what it handed over stays with it: each
// child's report is kept in the caller's stored conversation, in the order the
// caller would have seen it, a chain starts no further step, a child still
// waiting for its slot never starts, and no wait is left stored, also after a
// restart. Rows: every way the caller ends x every kind of child.
#include "SessionFixture.h"

#include "support/AwaitInto.h"
#include "support/TestShard.h"
#include "support/TestWatchdog.h"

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

QStringList reportsIn(const RoutineExecution& thread)
{
    QStringList reports;
    for (const RichMessage& message : thread.messages())
        if (message.role == MessageRole::user && message.textContent().startsWith("[Report from"))
            reports << message.textContent();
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

// Hana's first turn hands Olga a task, whose answer ("42 boxes") comes after
// `olgaAnswersAfterMs` (by default not within the test); Hana's turn is over
// and Olga has the task. Null when that did not happen.
RoutineExecution* handOverToOlga(SessionFixture& f, int olgaAnswersAfterMs = 30000)
{
    f.useRules({handOver("redirect"), rule(kHana, "", {assistantText("Hana done"), resultEvent("Hana done")}),
                rule(kOlga, "", {assistantText("42 boxes"), resultEvent("42 boxes")}, olgaAnswersAfterMs)});
    f.load();
    f.manager->createStandbySession(*f.manager->agent(kHana), false, true);
    RoutineExecution* caller = f.manager->activeExecution();
    f.manager->bootExecution(caller, QString("hand over the work"));
    const bool handedOver = QTest::qWaitFor(
        [&] { return listedThreadOf(*f.manager, kOlga) && f.turnsOf(kOlga).size() == 1 && !caller->isProcessing(); }, 10000);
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

    // Olga, whose agent left the organization while the app was closed, ends
    // before the waits left open are read: Hana hears that true reason once.
    // Olga's archived task, restored under Hana, reports nothing later, also
    // not as a report from Hana to herself.
    void aChildWhoseAgentLeftWhileClosedIsToldOnce()
    {
        SessionFixture f;
        RoutineExecution* caller = handOverToOlga(f);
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

    // Hana, closed while Olga works, is restored from Archived Chats before
    // Olga answers: open again, she hears the report as an open caller does,
    // at once and once, and it is not kept held beside.
    void aCallerRestoredWhileItsChildWorksHearsTheReportAtOnce()
    {
        SessionFixture f;
        RoutineExecution* caller = handOverToOlga(f, 1500);
        QVERIFY(caller);
        const QString callerId = caller->persistedId();
        f.manager->setSelectedExecutionId(caller->id());
        f.manager->closeSelectedThread();
        f.manager->restoreArchivedSession(ThreadStore(f.storage.context.get()).session(callerId));
        RoutineExecution* restored = f.manager->executionByPersistedId(callerId);
        QVERIFY(restored);

        const QString report = "[Report from Olga]\n\n42 boxes";
        QTRY_COMPARE_WITH_TIMEOUT(f.turnsOf(kHana).size(), 2, 10000);
        QVERIFY2(f.turnsOf(kHana).last()["text"].toString().contains(report), "the report is Hana's next turn");
        QTRY_VERIFY_WITH_TIMEOUT(!restored->isProcessing(), 10000);
        QCOMPARE(reportsIn(*restored), QStringList{report});
        QCOMPARE(storedReports(f, callerId), QStringList{report});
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
        RoutineExecution* caller = handOverToOlga(f);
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
        RoutineExecution* caller = handOverToOlga(f);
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
