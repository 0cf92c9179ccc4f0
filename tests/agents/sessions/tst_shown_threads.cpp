// What a thread shows is what its store holds, a moment later and at once
// at every end of what runs it (a stop, a workspace's close, a quit, an
// archive), with either tool, also while a large change is written in batches; and a store that refuses writes says so once,
// keeps what it could not write, and writes it when it can again.
#include "FixtureWorkspaceEnvironment.h"
#include "SessionFixture.h"

#include "app/environment/QuitConfirmation.h"
#include "organization/OrgWorkspace.h"
#include "support/AwaitInto.h"
#include "support/TestWatchdog.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
QStringList storedLines(SessionFixture& f, const QString& persistedId, int limit = ThreadStore::kRestoredMessageLimit)
{
    auto opened = ObjectStore::open(f.storage.store->filePath(),
                                    {&PersistedSession::modelSchema(), &PersistedMessage::modelSchema(),
                                     &PersistedAgentSession::modelSchema(), &PersistedWait::modelSchema()});
    if (!opened)
        return {QStringLiteral("the store does not open: ") + opened.error().description()};
    ModelContext reader(*opened.value());
    return linesOf(test::SeedingThreadStore(&reader).latestMessages(persistedId, limit));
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

RoutineExecution* startLongTurn(AgentSessionManager& manager, AIProvider provider)
{
    manager.createStandbySession(*manager.agent("sales/hana"), false, true);
    RoutineExecution* thread = manager.activeExecution();
    // A Codex boot returns once its exec ends, which may be after the test
    // (its process stopped): the outcome lives as long as the program, and
    // the turn is watched by what it shows.
    static std::list<std::optional<std::optional<BootFailure>>> outcomes;
    awaitInto(manager.bootExecution(thread, QStringLiteral("work long")), &outcomes.emplace_back());
    const QString last = lastShownPart(provider);
    if (!test::waitForStep(QStringLiteral("the turn shows its parts"),
                           [&] { return linesOf(thread->messages()).join('\n').contains(last); }, 30000))
        return nullptr;
    return thread;
}

// The fixture's project open as the app opens a folder: a workspace whose
// session manager works on the fixture's store. Its teardown is the app's
// close of the workspace, or with `appQuits` the app's quit.
class FixtureWorkspace {
public:
    explicit FixtureWorkspace(SessionFixture& fixture) : m_environment(fixture)
    {
        fixture.manager.reset(); // the workspace's manager is the one on the store
        m_workspace = std::make_unique<OrgWorkspace>(QUuid::createUuid(), 0, fixture.project.path(), std::nullopt,
                                                     std::nullopt, &m_environment);
        m_workspace->activate(fixture.storage.context.get());
    }
    ~FixtureWorkspace()
    {
        m_workspace.reset();
        // The manager goes on a later turn; before the fixture it works on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AgentSessionManager* manager() const
    {
        return m_workspace->agentSessionManager()
            ? qobject_cast<AgentSessionManager*>(m_workspace->agentSessionManager()->asObject())
            : nullptr;
    }
    void teardown(bool appQuits) { m_workspace->teardown(appQuits); }

private:
    FixtureWorkspaceEnvironment m_environment;
    std::unique_ptr<OrgWorkspace> m_workspace;
};

// What showed and the store lacks, and what the store holds that never showed.
QString lostLines(const QStringList& onScreen, const QStringList& stored)
{
    QStringList lost, strange;
    for (const QString& line : onScreen)
        if (!stored.contains(line))
            lost << line;
    for (const QString& line : stored)
        if (!onScreen.contains(line))
            strange << line;
    QString text;
    if (!lost.isEmpty())
        text += QStringLiteral("\nshown and lost:") + shown(lost);
    if (!strange.isEmpty())
        text += QStringLiteral("\nstored, never shown:") + shown(strange);
    if (text.isEmpty())
        text = QStringLiteral("\nstored in another order:") + shown(stored);
    return text;
}

enum class Entry { shownChange, stop, stopEverything, workspaceClose, quit, archive };

// How a full disk's outage ends: space returns while the app runs, or the
// user quits while it is full and tries again once space returns, or quits
// anyway, or a signal (a logout, a shutdown) ends the app while it is full.
enum class FullDiskEnd { spaceReturns, quitTriedAgain, quitAnyway, signalled };

// Set in this test's own child, run in a mount namespace of its own.
constexpr char kPrivateMounts[] = "VELMO_TEST_PRIVATE_MOUNTS";

// Why this machine cannot give a child of this test a mount namespace of its own, or empty.
QString privateMountsForbidden()
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a small file system needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return QStringLiteral("unshare is missing");
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        return QStringLiteral("unshare -m fails here");
    return {};
}

// The running test function and row again, in a child of this test in a
// mount namespace of its own; its output, and whether it passed.
std::pair<bool, QByteArray> runInPrivateMounts()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kPrivateMounts), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QCoreApplication::applicationFilePath(),
                 QString::fromLatin1(QTest::currentTestFunction()) + u':' + QString::fromUtf8(QTest::currentDataTag())});
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    child.waitForFinished(10000);
    QByteArray output = child.readAll();
    if (!ended)
        output += "\nthe child did not end within 120 s";
    return {ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output};
}

// Writes `file` until the file system that holds it has no byte left.
bool fillUp(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(1 << 20, 'x');
    for (qsizetype size = chunk.size(); size > 0; size /= 2)
        while (::write(fd, chunk.constData(), size_t(size)) == size) {
        }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

QString integrityOf(SessionFixture& f)
{
    QSqlQuery check(f.storage.store->database());
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next())
        return check.lastError().text();
    return check.value(0).toString();
}

// Overwrites every page of the message table and its indexes: a store whose
// message pages are damaged, its schema readable.
bool damageMessagePages(StoreFixture& storage)
{
    QSqlQuery query(storage.store->database());
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.exec(QStringLiteral("PRAGMA page_size"))
        || !query.next())
        return false;
    const qint64 pageSize = query.value(0).toLongLong();
    QList<qint64> pages;
    if (!query.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE tbl_name LIKE '%PersistedMessage%' "
                                   "AND rootpage > 0")))
        return false;
    while (query.next())
        pages << query.value(0).toLongLong();
    query.finish();
    const QString file = storage.store->filePath();
    storage.context.reset();
    storage.store.reset();
    QFile raw(file);
    if (pages.isEmpty() || !raw.open(QIODevice::ReadWrite))
        return false;
    for (const qint64 page : pages) {
        raw.seek((page - 1) * pageSize);
        raw.write(QByteArray(pageSize, '\xa5'));
    }
    raw.close();
    storage.reopen();
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(FullDiskEnd)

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
        FixtureWorkspace workspace(f);
        AgentSessionManager* manager = workspace.manager();
        QVERIFY2(manager, "the workspace did not open the organization");
        if (entry != Entry::shownChange)
            manager->shownSaveDebounce().hold();
        RoutineExecution* thread = startLongTurn(*manager, provider);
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
            manager->reportStopped(thread);
            break;
        }
        case Entry::stopEverything:
            manager->stopAllAIProcesses();
            break;
        case Entry::workspaceClose:
            workspace.teardown(false); // as the strip's close does
            break;
        case Entry::quit:
            workspace.teardown(true); // as the app's quit does, which ends the process then
            break;
        case Entry::archive:
            manager->finalizeExecution(thread, FinalizationReason::userArchived);
            break;
        }
        if (guarded)
            onScreen = linesOf(guarded->messages());
        // Read at once, as a kill or the quit's end leaves it.
        const QStringList stored = storedLines(f, id);
        QVERIFY2(stored == onScreen, qPrintable(QStringLiteral("after \"%1\", a kill then loses what the thread showed:%2")
                                                    .arg(QString::fromUtf8(QTest::currentDataTag()), lostLines(onScreen, stored))));
        // Nothing more reaches the store after the end: what it holds is what showed, once.
        QVERIFY2(!onScreen.isEmpty() && onScreen.size() == QSet<QString>(onScreen.begin(), onScreen.end()).size(),
                 qPrintable(shown(onScreen)));
    }

    // A save writes only what changed since the last one, by the thread's
    // log of edits: after each way a live thread's messages change, and after
    // a second change of the same kind, the store holds what the thread
    // shows, also far back in a long thread, after more edits than the log
    // keeps apart, and inside a change saved in batches.
    void eachEditOfALongThreadIsStoredAsItShows_data()
    {
        QTest::addColumn<QString>("edit");
        for (const char* edit : {"an answer appended", "a message far back edited",
                                 "the newest message edited, then one appended", "a call settled at the turn's end",
                                 "a message far back set anew with the others", "a compaction",
                                 "more edits between two saves than the log keeps apart",
                                 "a change larger than a batch, then an edit inside it"})
            QTest::newRow(edit) << QString(edit);
    }
    void eachEditOfALongThreadIsStoredAsItShows()
    {
        QFETCH(QString, edit);
        SessionFixture f;
        f.load();
        f.manager->shownSaveDebounce().hold();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        QPointer<RoutineExecution> thread = f.manager->activeExecution();
        QVERIFY(thread);
        const QString id = thread->persistedId();
        const auto message = [](const QString& text, MessageRole role = MessageRole::assistant) {
            return RichMessage::make(text, role, std::nullopt);
        };
        QList<RichMessage> start;
        for (int i = 0; i < 600; ++i)
            start.append(message(QString("message %1").arg(i), i % 2 ? MessageRole::assistant : MessageRole::user));
        thread->setMessages(start);
        f.manager->saveThread(thread);
        QRandomGenerator random(108);
        for (int round = 1; round <= 2; ++round) {
            const qsizetype size = thread->messageCount();
            const QString text = QString("round %1").arg(round);
            const auto rewrite = [&](qsizetype at) {
                thread->editMessage(at, [&](RichMessage& shown) { shown.content = message(text + " edit").content; });
            };
            bool batched = false;
            if (edit == "an answer appended") {
                thread->appendMessage(message(text));
            } else if (edit == "a message far back edited") {
                rewrite(5 * round);
            } else if (edit == "the newest message edited, then one appended") {
                rewrite(size - 1);
                thread->appendMessage(message(text));
            } else if (edit == "a call settled at the turn's end") {
                RichMessage call = message(text);
                call.content.append(ToolCallContent{text, QStringLiteral("Bash"), QStringLiteral("ls"), ToolCallStatus::executing});
                thread->appendMessage(call);
                thread->setIsProcessing(true);
                f.manager->saveThread(thread); // stored running, as shown while the turn runs
                thread->setIsProcessing(false); // the call never answered shows stopped
            } else if (edit == "a message far back set anew with the others") {
                QList<RichMessage> all = thread->messages();
                all[10 * round].content = message(text + " set").content;
                thread->setMessages(all);
            } else if (edit == "a compaction") {
                QList<RichMessage> kept{RichMessage::compactionNotice(size - 20, thread->messages()[size - 20].timestamp)};
                kept += thread->messages().mid(size - 20);
                kept.append(message(text));
                thread->setMessages(kept);
                thread->setUnloadedMessageCount(0);
            } else if (edit == "more edits between two saves than the log keeps apart") {
                for (int i = 0; i < int(MessageEdits::kKeptSpans) * 3; ++i) {
                    if (i % 2)
                        rewrite(random.bounded(thread->messageCount()));
                    else
                        thread->appendMessage(message(text + QString(" part %1").arg(i)));
                }
            } else if (edit == "a change larger than a batch, then an edit inside it") {
                if (round == 1) {
                    for (int i = 0; i < 2 * AgentSessionManager::kSaveBatchRows + 10; ++i)
                        thread->appendMessage(message(text + QString(" part %1").arg(i)));
                    batched = true;
                } else {
                    rewrite(size - AgentSessionManager::kSaveBatchRows - 100);
                }
            }
            if (batched) {
                f.manager->saveThreadInBatches(thread);
                VELMO_VERIFY_STEP("the batches of the change run out", thread && !f.manager->savesInBatches(thread), 30000);
            } else {
                f.manager->saveThread(thread);
            }
            const QStringList onScreen = linesOf(thread->messages());
            const QStringList stored = storedLines(f, id, 100000);
            QVERIFY2(stored == onScreen, qPrintable(QStringLiteral("after %1 (round %2) a restart shows %3 messages "
                                                                   "where the thread showed %4:%5")
                                                        .arg(edit).arg(round).arg(stored.size()).arg(onScreen.size())
                                                        .arg(lostLines(onScreen, stored))));
        }
    }

    // A turn whose end shows more messages than a batch: the result's save
    // writes them in batches, one per turn of the event loop, each within a
    // batch's rows, the oldest first; the store holds the thread whole when
    // they have run out, and at once when an end of what runs the thread
    // comes between two batches, each message once.
    void aLargeChangeIsWrittenInBatches_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::newRow("the batches run out") << Entry::shownChange;
        QTest::newRow("Stop of every process between batches") << Entry::stopEverything;
        QTest::newRow("the workspace closes between batches") << Entry::workspaceClose;
        QTest::newRow("quit between batches") << Entry::quit;
        QTest::newRow("Archive between batches") << Entry::archive;
    }
    void aLargeChangeIsWrittenInBatches()
    {
        QFETCH(Entry, entry);
        constexpr int kAnswers = 3 * AgentSessionManager::kSaveBatchRows;
        SessionFixture f;
        QJsonArray events;
        for (int i = 0; i < kAnswers; ++i)
            events.append(assistantText(QStringLiteral("answer %1").arg(i)));
        events.append(resultEvent(QStringLiteral("done")));
        f.useRules({rule("sales/hana", "", events)});
        f.load();
        // Nothing is written while the turn runs: its end writes it all.
        f.manager->shownSaveDebounce().hold();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        QPointer<RoutineExecution> thread = f.manager->activeExecution();
        const QString id = thread->persistedId();
        QList<qint64> counts; // the record's count after each save of the turn's end
        QStringList onScreen;
        bool ended = false;
        QObject::connect(f.storage.context.get(), &ModelContext::didSave, thread, [&] {
            if (!thread || thread->isProcessing() || thread->messageCount() <= kAnswers)
                return;
            const auto record = f.storage.context->fetchFirst<PersistedSession>(Predicate::equals("id", id));
            counts << (record && record.value() ? record.value()->messageCount() : -1);
            // Between the first batch and the next: each end of what runs the thread.
            if (counts.size() != 1)
                return;
            onScreen = linesOf(thread->messages());
            if (entry == Entry::shownChange)
                return;
            QTimer::singleShot(0, this, [&] {
                ended = true;
                QVERIFY2(f.manager->savesInBatches(thread), "the first batch wrote the whole change");
                switch (entry) {
                case Entry::stopEverything: f.manager->stopAllAIProcesses(); break;
                case Entry::workspaceClose: f.manager->tearDownThreads(); break;
                case Entry::quit: f.manager.reset(); break;
                case Entry::archive: f.manager->finalizeExecution(thread, FinalizationReason::userArchived); break;
                default: break;
                }
            });
        });
        static std::optional<std::optional<BootFailure>> outcome;
        outcome.reset();
        awaitInto(f.manager->bootExecution(thread, QStringLiteral("work")), &outcome);
        VELMO_VERIFY_STEP("the turn's end is being written", !counts.isEmpty(), 60000);
        if (entry == Entry::shownChange)
            VELMO_VERIFY_STEP("the batches run out", !f.manager->savesInBatches(thread), 30000);
        else
            VELMO_VERIFY_STEP("the end comes between batches", ended, 30000);
        if (thread)
            onScreen = linesOf(thread->messages());
        QVERIFY2(counts.first() < onScreen.size(),
                 qPrintable(QStringLiteral("the first save of the turn's end wrote all its %1 messages at once").arg(counts.first())));
        for (qsizetype i = 1; i < counts.size() && entry == Entry::shownChange; ++i)
            QVERIFY2(counts[i] - counts[i - 1] <= AgentSessionManager::kSaveBatchRows,
                     qPrintable(QStringLiteral("one save wrote %1 messages").arg(counts[i] - counts[i - 1])));
        QCOMPARE(storedLines(f, id, 10 * kAnswers), onScreen);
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
        RoutineExecution* thread = startLongTurn(*f.manager, AIProvider::claude);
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
        RoutineExecution* thread = startLongTurn(*f.manager, AIProvider::claude);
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


    // The store on a small file system that fills while a turn shows its
    // parts: the user reads once that the disk is full, naming the file; what
    // showed is written once space returns, also when it returns during a
    // quit that is tried again, and a restart finds it. A quit anyway loses
    // only what was never written, and leaves the store sound.
    void aFullDiskSaysSoAndLosesNothing_data()
    {
        QTest::addColumn<FullDiskEnd>("end");
        QTest::newRow("space returns while the turn works") << FullDiskEnd::spaceReturns;
        QTest::newRow("a quit while full, tried again once space returns") << FullDiskEnd::quitTriedAgain;
        QTest::newRow("a quit anyway while full") << FullDiskEnd::quitAnyway;
        QTest::newRow("a SIGTERM while full, then a start with space") << FullDiskEnd::signalled;
    }
    void aFullDiskSaysSoAndLosesNothing()
    {
        QFETCH(FullDiskEnd, end);
        if (!qEnvironmentVariableIsSet(kPrivateMounts)) {
            if (const QString why = privateMountsForbidden(); !why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted: ") + why));
            const auto [passed, output] = runInPrivateMounts();
            if (passed && output.contains("SKIP   :"))
                QSKIP(output.mid(output.indexOf("SKIP   :")).left(400).constData());
            QVERIFY2(passed, output.constData());
            return;
        }
        SessionFixture f;
        f.manager.reset();
        f.storage.context.reset();
        f.storage.store.reset();
        const QString home = f.storage.dir.path();
        if (::mount("velmo-small-disk", QFile::encodeName(home).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=40m") != 0)
            QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno))));
        // Gone before the fixture, whose folder it covers.
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(home).constData(), MNT_DETACH); });
        f.storage.reopen();
        f.manager = f.makeManager();
        useLongTurn(f, AIProvider::claude);
        f.load();
        f.manager->shownSaveDebounce().hold();
        ThreadSaveAlert* alert = f.environment.saveAlert();
        // Beside the store, as the app keeps it.
        const QString mark = home + QStringLiteral("/unsaved-conversations");
        alert->keepOutageMark(mark, f.storage.store->filePath());
        QVERIFY2(alert->text().isEmpty(), qPrintable(alert->text()));
        RoutineExecution* thread = startLongTurn(*f.manager, AIProvider::claude);
        QVERIFY2(thread, test::stepFailure().constData());
        const QString id = thread->persistedId();
        const QStringList writtenBefore = storedLines(f, id);
        QVERIFY2(!writtenBefore.isEmpty(), "the message sent is stored at its send");

        const QString filler = home + QStringLiteral("/filler");
        QVERIFY(fillUp(filler));
        f.manager->shownSaveDebounce().flush(); // the moment's save meets the full disk
        const QString file = f.storage.store->filePath();
        const auto tellsFull = [&](const QString& text) {
            return text.contains(file) && text.contains(QStringLiteral("the disk is full"));
        };
        QVERIFY2(tellsFull(alert->text()), qPrintable(alert->text()));
        QVERIFY(alert->hasUnsavedWork());
        const QStringList onScreen = linesOf(thread->messages());
        QVERIFY2(onScreen.size() > writtenBefore.size(), qPrintable(shown(onScreen)));

        QStringList asked;
        const auto quitWith = [&](QuitConfirmation::Choice choice, int spaceReturnsAtAsk) {
            const QuitConfirmation confirmation(alert, [&](const QString& text) {
                asked << text;
                if (asked.size() == spaceReturnsAtAsk)
                    QFile::remove(filler);
                return choice;
            });
            const bool quits = confirmation.mayQuit();
            f.manager.reset();
            return quits;
        };
        switch (end) {
        case FullDiskEnd::spaceReturns:
            QVERIFY(QFile::remove(filler));
            VELMO_VERIFY_STEP("the kept work is written once space returns", !alert->hasUnsavedWork(),
                              AgentSessionManager::kUnwrittenRetryMs * 3);
            QVERIFY(alert->text().isEmpty());
            break;
        case FullDiskEnd::quitTriedAgain:
            QVERIFY(quitWith(QuitConfirmation::Choice::tryAgain, 2));
            QCOMPARE(asked.size(), 2);
            break;
        case FullDiskEnd::quitAnyway:
            QVERIFY(quitWith(QuitConfirmation::Choice::quitAnyway, 0));
            QCOMPARE(asked.size(), 1);
            QFile::remove(filler);
            break;
        case FullDiskEnd::signalled:
            // The signal's quit asks nobody: the workspace closes as it does at a quit.
            f.manager->tearDownThreads();
            f.manager.reset();
            QFile::remove(filler);
            break;
        }
        for (const QString& text : std::as_const(asked))
            QVERIFY2(tellsFull(text) && text.contains(QStringLiteral("lost")), qPrintable(text));

        f.manager.reset();
        f.storage.reopen();
        QCOMPARE(integrityOf(f), QStringLiteral("ok"));
        const bool lost = end == FullDiskEnd::quitAnyway || end == FullDiskEnd::signalled;
        QCOMPARE(storedLines(f, id), lost ? writtenBefore : onScreen);
        // The next start, with space: a loss nobody was asked about is told, once dismissed no more.
        ThreadSaveAlert next;
        next.keepOutageMark(mark, f.storage.store->filePath());
        const QString told = end == FullDiskEnd::signalled ? ThreadSaveAlert::lostText(f.storage.store->filePath()) : QString();
        QVERIFY2(next.text() == told, qPrintable(QStringLiteral("the next start tells \"%1\" where it should tell \"%2\"").arg(next.text(), told)));
        if (!told.isEmpty()) {
            QCOMPARE(next.actionText(), QStringLiteral("Dismiss"));
            next.retry();
            QVERIFY(next.text().isEmpty());
            ThreadSaveAlert later;
            later.keepOutageMark(mark, f.storage.store->filePath());
            QVERIFY2(later.text().isEmpty(), "a later start tells the loss again");
        }
    }

    // A start reads the mark the last run left and keeps it: one that ended
    // with everything saved, and a fresh install, are told nothing, and the
    // start never passes the mark through an empty state, which a kill at
    // that moment would leave for the next start to tell as a loss.
    void aStartTellsNoLossThatNeverWas_data()
    {
        QTest::addColumn<bool>("markedSaved");
        QTest::newRow("the last run ended with everything saved") << true;
        QTest::newRow("a fresh install, with no mark") << false;
    }
    void aStartTellsNoLossThatNeverWas()
    {
        QFETCH(bool, markedSaved);
        QTemporaryDir home;
        const QString mark = home.filePath(QStringLiteral("unsaved-conversations"));
        const QString store = home.filePath(QStringLiteral("velmo.sqlite"));
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-1);
        if (markedSaved) {
            QFile file(mark);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("saved\n") == 6);
            file.close();
            QVERIFY(file.open(QIODevice::ReadOnly) && file.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
        ThreadSaveAlert start;
        start.keepOutageMark(mark, store);
        QVERIFY2(start.text().isEmpty(), qPrintable(QStringLiteral("the start tells: ") + start.text()));
        QFile kept(mark);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("saved\n"));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY2(!(kept.permissions() & others), "the mark can be read by other users");
        if (markedSaved)
            QVERIFY2(qAbs(kept.fileTime(QFileDevice::FileModificationTime).secsTo(earlier)) < 1,
                     "the start emptied and wrote the mark again: an app killed in between tells the next start "
                     "that conversations were lost when none were");
        ThreadSaveAlert next;
        next.keepOutageMark(mark, store);
        QVERIFY2(next.text().isEmpty(), qPrintable(QStringLiteral("the next start tells: ") + next.text()));
    }

    // An outage the app ends in without asking is told at the next start,
    // also when the start before it could write no mark (its disk full).
    void anOutageIsToldAtTheNextStart_data()
    {
        QTest::addColumn<bool>("startCouldMark");
        QTest::newRow("the start marked everything saved") << true;
        QTest::newRow("the start could write no mark") << false;
    }
    void anOutageIsToldAtTheNextStart()
    {
        QFETCH(bool, startCouldMark);
        QTemporaryDir home;
        const QString mark = home.filePath(QStringLiteral("unsaved-conversations"));
        const QString store = home.filePath(QStringLiteral("velmo.sqlite"));
        // What stands in the way of the new mark stands for a disk with no room for it.
        if (!startCouldMark)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("unsaved-conversations.new")));
        {
            ThreadSaveAlert run;
            run.keepOutageMark(mark, store);
            QCOMPARE(QFile::exists(mark), startCouldMark);
            const QObject writer;
            run.saveFailed(&writer, store, StoreFailure{StoreError::queryFailed, QStringLiteral("database or disk is full")});
            QVERIFY(run.hasUnsavedWork());
        } // a SIGTERM: nobody is asked
        QDir(home.path()).rmdir(QStringLiteral("unsaved-conversations.new"));
        ThreadSaveAlert next;
        next.keepOutageMark(mark, store);
        QVERIFY2(next.text() == ThreadSaveAlert::lostText(store),
                 qPrintable(QStringLiteral("the next start tells \"%1\" of a run that ended with conversations unsaved").arg(next.text())));
    }

    // A store whose message pages are damaged: the app starts and answers,
    // and the first save that fails tells the user, naming the file and that it is damaged.
    void aDamagedStoreSaysSo()
    {
        SessionFixture f;
        f.manager.reset();
        QVERIFY(damageMessagePages(f.storage));
        f.manager = f.makeManager();
        useLongTurn(f, AIProvider::claude);
        f.load();
        ThreadSaveAlert* alert = f.environment.saveAlert();
        RoutineExecution* thread = startLongTurn(*f.manager, AIProvider::claude);
        QVERIFY2(thread, test::stepFailure().constData());
        VELMO_VERIFY_STEP("the user is told the save failed", !alert->text().isEmpty(), 10000);
        QVERIFY2(alert->text().contains(f.storage.store->filePath()) && alert->text().contains(QStringLiteral("damaged")),
                 qPrintable(alert->text()));
        QVERIFY(alert->hasUnsavedWork());
    }
};

VELMO_TEST_MAIN(TestShownThreads)
#include "tst_shown_threads.moc"
