// The execution record: initial state, steps, failure, titles, visible
// messages and the trailing 32 ms update.
#include "agents/sessions/thread/RoutineExecution.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace velmo;

namespace {

Routine routineWithSteps(int count)
{
    Routine routine;
    routine.id = "ops/brief";
    routine.name = "Morning Brief";
    for (int i = 1; i <= count; ++i)
        routine.steps.append(RoutineStep{QString("brief.md-step-%1").arg(i), "T", "", StepStatus::pending});
    return routine;
}

QList<StepStatus> statuses(const RoutineExecution& execution)
{
    QList<StepStatus> list;
    for (const RoutineStep& step : execution.steps())
        list.append(step.status);
    return list;
}

} // namespace

class TestRoutineExecution : public QObject {
    Q_OBJECT
private slots:
    void initialState();
    void advanceThroughSteps();
    void routineWithoutSteps();
    void failMarksStepAndThread();
    void aFloodOfLogsKeepsTheNewest();
    void titles_data();
    void titles();
    void titleFollowsAnEditedFirstMessage();
    void aReaderIsToldEveryChangeSinceItsRevision_data();
    void aReaderIsToldEveryChangeSinceItsRevision();
    void meetingModeShowsLast500();
    void burstGivesOneUpdate();
    void aSteadyStreamStillRefreshesTheView();
    void anUpdateArrivesOnItsOwn();
    void tearDownCancelsPendingUpdate();
    void aNewListenerCancelsTheOldOne();
    void deletedRecordNeverCallsBack();
};

void TestRoutineExecution::initialState()
{
    RoutineExecution conversation(std::nullopt, Agent{.id = "ops/a"});
    QCOMPARE(conversation.status(), ExecutionStatus::idle);
    QVERIFY(conversation.steps().isEmpty());
    QVERIFY(conversation.persistedId() != conversation.id().toString(QUuid::WithoutBraces));
    QVERIFY(!QUuid::fromString(conversation.persistedId()).isNull());
    QCOMPARE(conversation.updateGeneration(), 0u);

    RoutineExecution restored(std::nullopt, Agent{.id = "ops/a"}, QString("stored-1"));
    QCOMPARE(restored.persistedId(), QString("stored-1"));
}

void TestRoutineExecution::advanceThroughSteps()
{
    RoutineExecution run(routineWithSteps(3), Agent{.id = "ops/a"});
    QCOMPARE(run.status(), ExecutionStatus::running);
    QCOMPARE(run.currentStepIndex(), 0);
    QCOMPARE(statuses(run), (QList<StepStatus>{StepStatus::executing, StepStatus::pending, StepStatus::pending}));
    run.advanceStep();
    QCOMPARE(statuses(run), (QList<StepStatus>{StepStatus::completed, StepStatus::executing, StepStatus::pending}));
    QCOMPARE(run.status(), ExecutionStatus::running);
    run.advanceStep();
    run.advanceStep();
    QCOMPARE(statuses(run), (QList<StepStatus>{StepStatus::completed, StepStatus::completed, StepStatus::completed}));
    QCOMPARE(run.currentStepIndex(), 3);
    QCOMPARE(run.status(), ExecutionStatus::completed);
    run.advanceStep();
    QCOMPARE(run.currentStepIndex(), 3);
    QCOMPARE(run.status(), ExecutionStatus::completed);
}

void TestRoutineExecution::routineWithoutSteps()
{
    RoutineExecution run(routineWithSteps(0), Agent{.id = "ops/a"});
    QCOMPARE(run.status(), ExecutionStatus::running);
    run.advanceStep();
    QCOMPARE(run.status(), ExecutionStatus::completed);
}

void TestRoutineExecution::failMarksStepAndThread()
{
    RoutineExecution run(routineWithSteps(2), Agent{.id = "ops/a"});
    run.advanceStep();
    run.setIsProcessing(true);
    run.setIsBooting(true);
    run.setCurrentStep(ProcessingStep::executing("Bash", "ls"));
    run.fail("boom");
    QCOMPARE(run.currentStep(), ProcessingStep::idle());
    QCOMPARE(statuses(run), (QList<StepStatus>{StepStatus::completed, StepStatus::failed}));
    QCOMPARE(run.status(), ExecutionStatus::failed);
    QVERIFY(!run.isProcessing());
    QVERIFY(!run.isBooting());
    QCOMPARE(run.logs().size(), 1);
    QCOMPARE(run.logs().first().message, QString("Execution failed: boom"));
    QCOMPARE(run.logs().first().type, ThoughtLogType::error);

    RoutineExecution conversation(std::nullopt, Agent{.id = "ops/a"});
    conversation.fail("x");
    QCOMPARE(conversation.status(), ExecutionStatus::failed);
}

// A long day of failures keeps a bounded log whose newest entries stay, in order.
void TestRoutineExecution::aFloodOfLogsKeepsTheNewest()
{
    RoutineExecution run(std::nullopt, Agent{.id = "ops/a"});
    const int flood = 5 * RoutineExecution::kKeptLogs + 7;
    for (int i = 0; i < flood; ++i) {
        run.fail(QString::number(i));
        QVERIFY2(run.logs().size() <= 2 * RoutineExecution::kKeptLogs,
                 qPrintable(QStringLiteral("after %1 failures the thread keeps %2 log lines").arg(i + 1).arg(run.logs().size())));
    }
    QVERIFY(run.logs().size() >= RoutineExecution::kKeptLogs);
    for (qsizetype i = 0; i < run.logs().size(); ++i)
        QCOMPARE(run.logs()[i].message, QStringLiteral("Execution failed: %1").arg(flood - run.logs().size() + i));
}

void TestRoutineExecution::titles_data()
{
    QTest::addColumn<bool>("withRoutine");
    QTest::addColumn<QString>("customTitle");
    QTest::addColumn<QStringList>("userTexts");
    QTest::addColumn<QString>("expected");
    const QString forty = QString(40, 'a');
    QTest::newRow("routine wins") << true << "Custom" << QStringList{"hello"} << "Morning Brief";
    QTest::newRow("custom title") << false << "  Custom \n" << QStringList{"hello"} << "Custom";
    QTest::newRow("blank custom ignored") << false << "   " << QStringList{"hello"} << "hello";
    QTest::newRow("exactly 40") << false << "" << QStringList{forty} << forty;
    QTest::newRow("41 cut") << false << "" << QStringList{forty + "b"} << forty + "...";
    QTest::newRow("graphemes count") << false << "" << QStringList{QString(41, QChar(0x00E9)).replace(QChar(0x00E9), QString("e\u0301"))}
                                     << QString(40, 'e').replace("e", "e\u0301") + "...";
    QTest::newRow("a later empty message keeps the title") << false << "" << QStringList{"earlier", ""} << "earlier";
    QTest::newRow("later messages keep the first title") << false << "" << QStringList{"first words", "second\nthoughts"}
                                                         << "first words";
    QTest::newRow("an empty first message names nothing") << false << "" << QStringList{"  \n", "later"} << "later";
    QTest::newRow("line breaks become spaces") << false << "" << QStringList{"Fix the parser\r\n\n  and its\ttests\n"}
                                               << "Fix the parser and its\ttests";
    QTest::newRow("joined lines are cut at 40") << false << "" << QStringList{QString(30, 'a') + "\n" + QString(20, 'b')}
                                                << QString(30, 'a') + " " + QString(9, 'b') + "...";
    QTest::newRow("custom title on one line") << false << "Weekly\n\nReport\u2028draft" << QStringList{"hello"}
                                              << "Weekly Report draft";
    QTest::newRow("nothing") << false << "" << QStringList{} << "New Thread";
    QTest::newRow("a pasted log of 2 MB") << false << "" << QStringList{QString("line 1\n").repeated(300000)}
                                          << QString("line 1 ").repeated(5) + "line " + "...";
    QTest::newRow("blank lines before the words") << false << ""
                                                  << QStringList{QString("\n").repeated(5000) + "late words"}
                                                  << "late words";
    QTest::newRow("short words after a long blank run") << false << ""
                                                        << QStringList{QString(" ").repeated(3000) + "x"} << "x";
}

void TestRoutineExecution::titles()
{
    QFETCH(bool, withRoutine);
    QFETCH(QString, customTitle);
    QFETCH(QStringList, userTexts);
    RoutineExecution execution(withRoutine ? std::optional(routineWithSteps(1)) : std::nullopt, Agent{.id = "ops/a"});
    if (!customTitle.isEmpty())
        execution.setCustomTitle(customTitle);
    for (const QString& text : userTexts) {
        execution.appendMessage(RichMessage::userMessage(text, std::nullopt));
        execution.appendMessage(RichMessage::make("answer", MessageRole::assistant, std::nullopt));
    }
    QTEST(execution.title(), "expected");
}

void TestRoutineExecution::titleFollowsAnEditedFirstMessage()
{
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    execution.appendMessage(RichMessage::userMessage(QStringLiteral("first"), std::nullopt));
    QCOMPARE(execution.title(), QStringLiteral("first"));
    execution.editMessage(0, [](RichMessage& message) {
        message = RichMessage::userMessage(QStringLiteral("edited"), std::nullopt);
    });
    QCOMPARE(execution.title(), QStringLiteral("edited"));
    execution.setMessages({});
    QCOMPARE(execution.title(), RoutineExecution::untitled());
}

namespace {

// Each reader that copied the messages at its revision and takes again those
// from firstChangeSince() on holds what the thread holds now.
void verifyReaders(const RoutineExecution& execution, const QList<QPair<quint64, QList<RichMessage>>>& readers,
                   const QStringList& done)
{
    const QList<RichMessage>& now = execution.messages();
    for (const auto& [revision, copied] : readers) {
        const qsizetype from = std::min({execution.messageEdits().firstChangeSince(revision), copied.size(), now.size()});
        QList<RichMessage> mirrored = copied.mid(0, from);
        mirrored += now.mid(from);
        QVERIFY2(mirrored == now,
                 qPrintable(QString("a reader at revision %1 of %2, told to take the messages from %3 on, shows "
                                    "%4 messages where the thread shows %5, or shows one as it was: a change is "
                                    "missed (the last edits: %6)")
                                .arg(revision).arg(execution.messageEdits().revision()).arg(from)
                                .arg(mirrored.size()).arg(now.size()).arg(done.join(", ").right(300))));
    }
}

} // namespace

// Whatever edits come between, a reader that copied the messages at some
// revision and takes again only those from messageEdits().firstChangeSince()
// on holds what the thread holds: every entry point of an edit notes it, and
// a log that merged its older spans still answers a message at or before
// the first one that changed. The edits are drawn from a fixed seed; readers
// stand at every revision.
void TestRoutineExecution::aReaderIsToldEveryChangeSinceItsRevision_data()
{
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("farBack"); // in a hundred edits, how many change a message far from the end
    QTest::newRow("a streamed turn: appends and edits of the last messages") << 300 << 0;
    QTest::newRow("edits all over the thread") << 300 << 50;
    QTest::newRow("more edits than the log keeps spans") << int(MessageEdits::kKeptSpans) * 6 << 20;
    // Each turn appends two messages, then edits the first (a call its result settles): a span per turn.
    QTest::newRow("more turns than the log keeps spans") << int(MessageEdits::kKeptSpans) * 9 << -1;
}

void TestRoutineExecution::aReaderIsToldEveryChangeSinceItsRevision()
{
    QFETCH(int, edits);
    QFETCH(int, farBack);
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    QRandomGenerator random(108);
    QList<QPair<quint64, QList<RichMessage>>> readers; // what a reader copied, at its revision
    const auto text = [](int edit) { return RichMessage::make(QString("edit %1").arg(edit), MessageRole::assistant, std::nullopt); };
    QStringList done;
    for (int edit = 0; edit < edits; ++edit) {
        readers.append({execution.messageEdits().revision(), execution.messages()});
        const qsizetype size = execution.messageCount();
        const int kind = random.bounded(100);
        const qsizetype at = size == 0 ? 0
            : kind < farBack ? random.bounded(int(size)) : std::max<qsizetype>(0, size - 1 - random.bounded(3));
        if (farBack < 0) {
            if (edit % 3 < 2) {
                execution.appendMessage(text(edit));
                done << "append";
            } else {
                execution.editMessage(size - 2, [&](RichMessage& message) { message.content = text(edit).content; });
                done << QString("edit %1").arg(size - 2);
            }
        } else if (size == 0 || kind >= 60) {
            execution.appendMessage(text(edit));
            done << "append";
        } else if (kind % 7 == 0) {
            QList<RichMessage> kept = execution.messages();
            kept.remove(at);
            execution.setMessages(kept);
            done << QString("remove %1").arg(at);
        } else if (kind % 11 == 0) {
            RichMessage call = text(edit);
            call.content.append(ToolCallContent{QString("c%1").arg(edit), "Bash", "ls", ToolCallStatus::executing});
            execution.appendMessage(call);
            execution.setIsProcessing(true);
            readers.append({execution.messageEdits().revision(), execution.messages()}); // one that read the running call
            execution.setIsProcessing(false); // settles the call it never answered
            done << "a call settled";
        } else {
            execution.editMessage(at, [&](RichMessage& message) { message.content = text(edit).content; });
            done << QString("edit %1").arg(at);
        }
        // The reader just before this edit, at once: a later edit cannot cover for it.
        verifyReaders(execution, readers.mid(readers.size() - 1), done);
        if (QTest::currentTestFailed())
            return;
    }
    verifyReaders(execution, readers, done);
}

void TestRoutineExecution::meetingModeShowsLast500()
{
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    QList<RichMessage> messages;
    for (int i = 1; i <= 501; ++i)
        messages.append(RichMessage::make(QString::number(i), MessageRole::user, std::nullopt));
    execution.setMessages(messages);
    QCOMPARE(execution.visibleMessages().size(), 501);
    execution.setIsMeetingMode(true);
    const QList<RichMessage> visible = execution.visibleMessages();
    QCOMPARE(visible.size(), 500);
    QCOMPARE(visible.first().textContent(), QString("2"));
    QCOMPARE(visible.last().textContent(), QString("501"));
}

void TestRoutineExecution::burstGivesOneUpdate()
{
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    QCOMPARE(execution.updateDebounce().delay(), RoutineExecution::kUpdateDelayMs);
    execution.updateDebounce().hold();
    QStringList calls;
    bool pendingDuringUpdate = true;
    // Two observers, as the chat and the relay: each hears every update.
    connect(&execution, &RoutineExecution::updated, this, [&] {
        calls.append("chat");
        pendingDuringUpdate = execution.hasPendingUpdate();
    });
    connect(&execution, &RoutineExecution::updated, this, [&] { calls.append("relay"); });
    execution.appendMessage(RichMessage::make("a", MessageRole::user, std::nullopt));
    execution.appendMessage(RichMessage::make("b", MessageRole::assistant, std::nullopt));
    QCOMPARE(execution.updateGeneration(), 2u);
    QVERIFY(execution.hasPendingUpdate());
    QVERIFY(calls.isEmpty());
    QVERIFY(execution.updateDebounce().flush());
    QCOMPARE(calls, (QStringList{"chat", "relay"}));
    QVERIFY(!pendingDuringUpdate);
    QVERIFY(!execution.updateDebounce().flush());
    QCOMPARE(calls.size(), 2);
}

void TestRoutineExecution::aSteadyStreamStillRefreshesTheView()
{
    // Output arriving every 20 ms for 5 s: each arrival re-arms the trailing delay,
    // yet the chat hears of it at least every maximum wait.
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    Debounce& debounce = execution.updateDebounce();
    QCOMPARE(debounce.maxWait(), RoutineExecution::kUpdateMaxWaitMs);
    qint64 now = 0;
    debounce.hold();
    debounce.setClock([&now] { return now; });
    QList<qint64> refreshedAt;
    connect(&execution, &RoutineExecution::updated, this, [&] { refreshedAt.append(now); });
    for (int i = 0; i < 250; ++i) {
        execution.appendMessage(RichMessage::make(QString::number(i), MessageRole::assistant, std::nullopt));
        for (int ms = 0; ms < 20; ++ms, ++now)
            debounce.fireIfDue(); // the timer's own check, every fake millisecond
    }
    QVERIFY(refreshedAt.size() >= 5000 / RoutineExecution::kUpdateMaxWaitMs - 1);
    qint64 last = 0;
    for (qint64 at : refreshedAt) {
        QVERIFY2(at - last <= RoutineExecution::kUpdateMaxWaitMs, qPrintable(QString::number(at)));
        last = at;
    }
    // Once the stream stops, the last update lands a trailing delay after it.
    const qsizetype before = refreshedAt.size();
    const qint64 lastArm = now - 20;
    while (!debounce.fireIfDue())
        ++now;
    QCOMPARE(refreshedAt.size(), before + 1);
    QVERIFY(now <= lastArm + RoutineExecution::kUpdateDelayMs);
}

void TestRoutineExecution::anUpdateArrivesOnItsOwn()
{
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    QSignalSpy updated(&execution, &RoutineExecution::updated);
    execution.appendMessage(RichMessage::make("a", MessageRole::user, std::nullopt));
    QTRY_COMPARE(updated.count(), 1);
    QVERIFY(!execution.hasPendingUpdate());
}

void TestRoutineExecution::tearDownCancelsPendingUpdate()
{
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    execution.updateDebounce().hold();
    int updates = 0;
    int handOffs = 0;
    bool listenerCancelled = false;
    connect(&execution, &RoutineExecution::updated, this, [&] { ++updates; });
    connect(&execution, &RoutineExecution::handOffCompleted, this, [&] { ++handOffs; });
    execution.setListenerTask(TaskHandle{[&] { listenerCancelled = true; }});
    execution.setPendingChildReportbacks(2);
    execution.setSkipResultsBeforeComplete(1);
    execution.appendMessage(RichMessage::make("a", MessageRole::user, std::nullopt));
    execution.tearDown();
    QVERIFY(listenerCancelled);
    QVERIFY(!execution.hasListener());
    QCOMPARE(execution.pendingChildReportbacks(), 0);
    QCOMPARE(execution.skipResultsBeforeComplete(), 0);
    QVERIFY(!execution.isBooted());
    QVERIFY(!execution.hasPendingUpdate());
    QVERIFY(!execution.updateDebounce().flush());
    // The cancelled update never comes, and nobody waits for its hand-off any more.
    emit execution.handOffCompleted();
    QCOMPARE(updates, 0);
    QCOMPARE(handOffs, 0);
    QCOMPARE(execution.messages().size(), 1); // messages stay
    // What reaches the stopped thread later (a report held for its next turn) still shows.
    execution.appendMessage(RichMessage::make("[Report from Olga] failed: stopped", MessageRole::user, std::nullopt));
    QVERIFY(execution.updateDebounce().flush());
    QCOMPARE(updates, 1);
}

void TestRoutineExecution::aNewListenerCancelsTheOldOne()
{
    RoutineExecution execution(std::nullopt, Agent{.id = "ops/a"});
    QStringList cancelled;
    execution.setListenerTask(TaskHandle{[&] { cancelled.append("first"); }});
    execution.setListenerTask(TaskHandle{[&] { cancelled.append("second"); }});
    QCOMPARE(cancelled, QStringList{"first"});
    execution.cancelListener();
    execution.cancelListener();
    QCOMPARE(cancelled, (QStringList{"first", "second"}));
}

void TestRoutineExecution::deletedRecordNeverCallsBack()
{
    int updates = 0;
    auto* execution = new RoutineExecution(std::nullopt, Agent{.id = "ops/a"});
    connect(execution, &RoutineExecution::updated, this, [&] { ++updates; });
    execution->notifyUpdate();
    delete execution;
    QTest::qWait(80);
    QCOMPARE(updates, 0);
}

VELMO_TEST_MAIN(TestRoutineExecution)
#include "tst_routine_execution.moc"
