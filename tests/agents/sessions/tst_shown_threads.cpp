// What a thread shows is what its store holds, a moment later and at once
// at every end of what runs it (a stop, a workspace's close, a quit, an
// archive), with either tool; and a store that refuses writes says so once,
// keeps what it could not write, and writes it when it can again.
#include "SessionFixture.h"

#include "app/environment/QuitConfirmation.h"
#include "support/AwaitInto.h"
#include "support/TestWatchdog.h"

#include <QSqlQuery>

#include <list>

using namespace velmo;

namespace {

// One line per message as the chat shows it: its role, its text and each tool call with its status.
QStringList linesOf(const QList<RichMessage>& messages)
{
    QStringList lines;
    for (const RichMessage& message : messages) {
        QString line = rawValue(message.role) + QStringLiteral(": ") + message.textContent();
        for (const MessageContent& block : message.content)
            if (const auto* call = block.as<ToolCallContent>())
                line += QStringLiteral(" [%1 %2]").arg(call->toolName, rawValue(call->status));
        lines << line;
    }
    return lines;
}

// What the store file holds, read on a connection of its own: the manager's
// context also shows the changes a failed save left pending.
QStringList storedLines(SessionFixture& f, const QString& persistedId)
{
    auto opened = ObjectStore::open(f.storage.store->filePath(),
                                    {&PersistedSession::modelSchema(), &PersistedMessage::modelSchema(),
                                     &PersistedAgentSession::modelSchema(), &PersistedWait::modelSchema()});
    if (!opened)
        return {QStringLiteral("the store does not open: ") + opened.error().description()};
    ModelContext reader(*opened.value());
    return linesOf(test::SeedingThreadStore(&reader).latestMessages(persistedId));
}

QString shown(const QStringList& lines)
{
    return QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  "));
}

// A turn that shows an answer part and a tool call, then works on for a minute.
void useLongTurn(SessionFixture& f, AIProvider provider)
{
    if (provider == AIProvider::codex) {
        f.installFakeCodex();
        f.environment.setProvider(AIProvider::codex);
        const QJsonArray events{
            QJsonObject{{"type", "item.completed"},
                        {"item", QJsonObject{{"id", "item_0"}, {"type", "agent_message"}, {"text", "part one"}}}},
            QJsonObject{{"type", "item.started"},
                        {"item", QJsonObject{{"id", "item_1"}, {"type", "command_execution"},
                                             {"command", "/bin/bash -lc 'sleep 60'"}, {"aggregated_output", ""},
                                             {"exit_code", QJsonValue::Null}, {"status", "in_progress"}}}},
            QJsonObject{{"pauseMs", 60000}}};
        f.useRules({QJsonObject{{"agent", "sales/hana"}, {"codexEvents", events}}});
        return;
    }
    f.useRules({rule("sales/hana", "",
                     {assistantText("part one"), toolUse("r1", "Read", QJsonObject{{"file_path", "/p/a.md"}}),
                      toolResult("r1", "alpha"), assistantText("part two"),
                      toolUse("r2", "Bash", QJsonObject{{"command", "sleep 60"}}), QJsonObject{{"pauseMs", 60000}},
                      resultEvent("done")})});
}

// The text of the last row the long turn shows before it works on: its last tool call.
QString lastShownPart(AIProvider provider)
{
    return provider == AIProvider::codex ? QStringLiteral(" [") : QStringLiteral(" [Bash");
}

RoutineExecution* startLongTurn(SessionFixture& f, AIProvider provider)
{
    f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
    RoutineExecution* thread = f.manager->activeExecution();
    // A Codex boot returns once its exec ends, which may be after the test
    // (its process stopped): the outcome lives as long as the program, and
    // the turn is watched by what it shows.
    static std::list<std::optional<std::optional<BootFailure>>> outcomes;
    awaitInto(f.manager->bootExecution(thread, QStringLiteral("work long")), &outcomes.emplace_back());
    const QString last = lastShownPart(provider);
    if (!test::waitForStep(QStringLiteral("the turn shows its parts"),
                           [&] { return linesOf(thread->messages()).join('\n').contains(last); }, 30000))
        return nullptr;
    return thread;
}

enum class Entry { shownChange, stop, stopEverything, workspaceClose, quit, archive };

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestShownThreads : public QObject {
    Q_OBJECT
private slots:
    // Every way a running thread's parts reach the store: a moment after they
    // show, and at once at each end of what runs it (the moment's save held).
    void whatAThreadShowsIsStored_data()
    {
        QTest::addColumn<AIProvider>("provider");
        QTest::addColumn<Entry>("entry");
        for (const AIProvider provider : {AIProvider::claude, AIProvider::codex}) {
            const QByteArray tool = rawValue(provider).toUtf8();
            QTest::newRow(tool + ": a moment after it shows") << provider << Entry::shownChange;
            QTest::newRow(tool + ": Stop") << provider << Entry::stop;
            QTest::newRow(tool + ": Stop of every process") << provider << Entry::stopEverything;
            QTest::newRow(tool + ": the workspace closes") << provider << Entry::workspaceClose;
            QTest::newRow(tool + ": quit") << provider << Entry::quit;
            QTest::newRow(tool + ": Archive") << provider << Entry::archive;
        }
    }
    void whatAThreadShowsIsStored()
    {
        QFETCH(AIProvider, provider);
        QFETCH(Entry, entry);
        SessionFixture f;
        useLongTurn(f, provider);
        f.load();
        if (entry != Entry::shownChange)
            f.manager->shownSaveDebounce().hold();
        RoutineExecution* thread = startLongTurn(f, provider);
        QVERIFY2(thread, test::stepFailure().constData());
        QVERIFY(thread->isProcessing());
        const QString id = thread->persistedId();
        QStringList onScreen = linesOf(thread->messages());
        QPointer<RoutineExecution> guarded(thread);
        switch (entry) {
        case Entry::shownChange:
            VELMO_VERIFY_STEP("the store holds what the thread shows", storedLines(f, id) == onScreen, 10000);
            QVERIFY(thread->isProcessing()); // stored while the turn still runs, not at its end
            return;
        case Entry::stop: {
            // What the chat's Stop does: the turn ends, its notice shows, the manager hears of the stop.
            thread->cancelListener();
            thread->setAIService(nullptr);
            thread->setIsProcessing(false);
            thread->appendMessage(RichMessage::make(QStringLiteral("Stopped by user. Send a message to continue."),
                                                    MessageRole::assistant, std::nullopt));
            f.manager->reportStopped(thread);
            break;
        }
        case Entry::stopEverything:
            f.manager->stopAllAIProcesses();
            break;
        case Entry::workspaceClose:
            f.manager->tearDownThreads();
            break;
        case Entry::quit:
            f.manager.reset();
            break;
        case Entry::archive:
            f.manager->finalizeExecution(thread, FinalizationReason::userArchived);
            break;
        }
        if (guarded)
            onScreen = linesOf(guarded->messages());
        QCOMPARE(storedLines(f, id), onScreen);
        // Nothing more reaches the store after the end: what it holds is what showed, once.
        QVERIFY2(!onScreen.isEmpty() && onScreen.size() == QSet<QString>(onScreen.begin(), onScreen.end()).size(),
                 qPrintable(shown(onScreen)));
    }

    // A store that refuses every write (here a read-only one): the user reads
    // it once, naming the file and the reason, however many saves fail; the
    // thread keeps what it shows, and it is written once the store takes
    // writes again, also without another change; a restart shows it all.
    void aStoreThatCannotWriteSaysSoOnceAndWritesLater()
    {
        SessionFixture f;
        useLongTurn(f, AIProvider::claude);
        f.load();
        ThreadSaveAlert* alert = f.environment.saveAlert();
        QSignalSpy told(alert, &ThreadSaveAlert::changed);
        QSqlQuery readOnly(f.storage.store->database());
        QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only=ON")));
        RoutineExecution* thread = startLongTurn(f, AIProvider::claude);
        QVERIFY2(thread, test::stepFailure().constData());
        const QString id = thread->persistedId();
        VELMO_VERIFY_STEP("the user is told the save failed", !alert->text().isEmpty(), 10000);
        QVERIFY2(alert->text().contains(f.storage.store->filePath()), qPrintable(alert->text()));
        QVERIFY2(alert->text().contains(QStringLiteral("read-only")), qPrintable(alert->text()));
        QVERIFY(alert->hasUnsavedWork());
        for (int save = 0; save < 3; ++save)
            f.manager->saveThread(thread);
        QCOMPARE(told.count(), 1);
        QVERIFY(storedLines(f, id).isEmpty());

        QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only=OFF")));
        const QStringList onScreen = linesOf(thread->messages());
        VELMO_VERIFY_STEP("the kept work is written", !alert->hasUnsavedWork(),
                          AgentSessionManager::kUnwrittenRetryMs * 3);
        QVERIFY(alert->text().isEmpty());
        QCOMPARE(told.count(), 2);
        QCOMPARE(storedLines(f, id), onScreen);
    }

    // A quit while conversations cannot be written: it tries them first, then
    // asks with the alert's words until the user quits, stays, or a try works.
    void aQuitWithUnwrittenWorkAsks_data()
    {
        QTest::addColumn<QList<QuitConfirmation::Choice>>("choices");
        QTest::addColumn<int>("writableAfterAsks"); // -1: never
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("asks");
        using C = QuitConfirmation::Choice;
        QTest::newRow("nothing unwritten") << QList<C>{} << 0 << true << 0;
        QTest::newRow("quit anyway") << QList<C>{C::quitAnyway} << -1 << true << 1;
        QTest::newRow("stay") << QList<C>{C::stay} << -1 << false << 1;
        QTest::newRow("try again, still failing, then stay") << QList<C>{C::tryAgain, C::stay} << -1 << false << 2;
        QTest::newRow("try again once writing works") << QList<C>{C::tryAgain, C::stay} << 1 << true << 1;
    }
    void aQuitWithUnwrittenWorkAsks()
    {
        QFETCH(QList<QuitConfirmation::Choice>, choices);
        QFETCH(int, writableAfterAsks);
        QFETCH(bool, quits);
        QFETCH(int, asks);
        SessionFixture f;
        useLongTurn(f, AIProvider::claude);
        f.load();
        f.manager->shownSaveDebounce().hold();
        QSqlQuery query(f.storage.store->database());
        RoutineExecution* thread = startLongTurn(f, AIProvider::claude);
        QVERIFY2(thread, test::stepFailure().constData());
        if (writableAfterAsks != 0) {
            QVERIFY(query.exec(QStringLiteral("PRAGMA query_only=ON")));
            f.manager->saveThread(thread);
        }
        QStringList texts;
        const QuitConfirmation confirmation(f.environment.saveAlert(), [&](const QString& text) {
            texts << text;
            if (texts.size() == writableAfterAsks)
                query.exec(QStringLiteral("PRAGMA query_only=OFF"));
            return texts.size() <= choices.size() ? choices[texts.size() - 1] : QuitConfirmation::Choice::stay;
        });
        QCOMPARE(confirmation.mayQuit(), quits);
        QCOMPARE(texts.size(), asks);
        for (const QString& text : texts)
            QVERIFY2(text.contains(f.storage.store->filePath()) && text.contains(QStringLiteral("lost")), qPrintable(text));
        // What the thread shows is stored unless the store never took it.
        const bool written = writableAfterAsks >= 0;
        QCOMPARE(storedLines(f, thread->persistedId()) == linesOf(thread->messages()), written);
    }
};

VELMO_TEST_MAIN(TestShownThreads)
#include "tst_shown_threads.moc"
