// The store keeps every write it acknowledged when the process dies. A writer
// process doing memory writes, small chat saves and long-thread saves and
// deletes at once (see store_crash_writer.cpp) is killed with SIGKILL, round
// after round on the same file that already holds tens of thousands of
// messages. Rounds take turns killing it at a random moment, right after a
// transaction larger than SQLite's page cache, and after the background
// checkpointer has copied such a transaction into the main file; in some
// rounds a second connection writes in between; and between two batches of
// a save written in batches. Each time the reopened store must pass SQLite's
// integrity check and hold everything acknowledged, a thread saved in one
// transaction is always whole or gone, and one saved in batches holds the
// batches that landed, each message once, until a later run's save of it
// lands the rest.
#include "agents/sessions/SeedingThreadStore.h"
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

namespace {

constexpr int kSeedMessages = 30'000;
constexpr int kLongThreadMessages = 2000;
constexpr int kSaveBatch = 500;
constexpr int kMinRounds = 12;
constexpr int kMaxRounds = 40;
constexpr qint64 kTimeBudgetMs = 30'000; // past kMinRounds, whichever ends first
// A kill after a checkpoint needs the background checkpoint to finish within
// the writer's wait, which a busy machine can miss for several rounds in a
// row; until every kind of kill has landed, rounds go on this long.
constexpr qint64 kCoverageBudgetMs = 200'000;

enum class KillMoment { random, afterLargeWrite, afterCheckpoint, betweenBatches };
constexpr int kKillMoments = 4;

struct Acknowledged {
    QList<std::pair<QString, QString>> memory; // entity id, transaction id
    QList<std::pair<QString, QString>> chats;  // thread id, message id
    QSet<QString> longThreads;                 // saved whole
    QSet<QString> deleting;                    // a delete started
    QSet<QString> deleted;                     // a delete acknowledged
    QHash<QString, int> batches;               // a batched save's thread, the messages its batches wrote
    QSet<QString> batchedWhole;                // a batched save's last batch landed (or a later run's)
};

// Reads the writer's output line by line; a line cut by the kill was never
// acknowledged, so only complete lines count.
class WriterOutput {
public:
    explicit WriterOutput(QProcess& writer) : m_writer(writer) {}

    // Reads until a complete line satisfies `wanted`; false when the writer
    // stopped or `timeoutMs` passed first.
    template <typename Wanted>
    bool waitFor(Wanted wanted, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (m_scanned < m_lines.size())
                if (wanted(m_lines[m_scanned++]))
                    return true;
            if (m_writer.state() != QProcess::Running || waited.elapsed() > timeoutMs)
                return false;
            m_writer.waitForReadyRead(100);
            readAvailable();
        }
    }

    QList<QByteArray> finish()
    {
        readAvailable();
        return m_lines;
    }

private:
    void readAvailable()
    {
        m_pending += m_writer.readAllStandardOutput();
        const qsizetype end = m_pending.lastIndexOf('\n');
        if (end < 0)
            return;
        m_lines += m_pending.left(end).split('\n');
        m_pending.remove(0, end + 1);
    }

    QProcess& m_writer;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
    qsizetype m_scanned = 0;
};

void collect(const QList<QByteArray>& lines, Acknowledged& acknowledged)
{
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        const QString first = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
        if (parts[0] == "memory" && parts.size() == 3)
            acknowledged.memory.append({first, QString::fromUtf8(parts[2])});
        else if (parts[0] == "chat" && parts.size() == 3)
            acknowledged.chats.append({first, QString::fromUtf8(parts[2])});
        else if (parts[0] == "long" && parts.size() == 3)
            acknowledged.longThreads.insert(first);
        else if (parts[0] == "deleting")
            acknowledged.deleting.insert(first);
        else if (parts[0] == "deleted")
            acknowledged.deleted.insert(first);
        else if (parts[0] == "batch" && parts.size() == 3)
            acknowledged.batches[first] = std::max(acknowledged.batches.value(first), parts[2].toInt());
        else if ((parts[0] == "batched" || parts[0] == "resumed") && parts.size() == 2)
            acknowledged.batchedWhole.insert(first);
    }
}

// A batch landed and more are to come.
bool isBetweenBatches(const QByteArray& line)
{
    return line.startsWith("batch ") && !line.endsWith(" " + QByteArray::number(kLongThreadMessages));
}

bool isLargeWrite(const QByteArray& line)
{
    return line.startsWith("long ") || line.startsWith("deleted ");
}

QStringList rows(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        return {QStringLiteral("query failed: ") + sql};
    QStringList out;
    while (query.next())
        out.append(query.value(0).toString());
    return out;
}

std::unique_ptr<ObjectStore> openStore(const QString& path)
{
    auto opened = ObjectStore::open(path);
    if (!opened.ok()) {
        qWarning("the store does not open: %s", qPrintable(opened.error().description()));
        return nullptr;
    }
    return std::move(opened.value());
}

qint64 messagesOf(ModelContext& context, const QString& threadId)
{
    const auto count = context.fetchCount(PersistedMessage::modelSchema().className,
                                          Predicate::equals("sessionId", threadId));
    return count ? count.value() : -1;
}

QStringList threadsTitled(ModelContext& context, const QString& title)
{
    QStringList ids;
    if (auto found = context.fetch<PersistedSession>(FetchDescriptor{Predicate::equals("title", title), {}, {}}))
        for (const auto& session : found.value())
            ids.append(session->id());
    return ids;
}

} // namespace

class TestStoreCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerMemoryModels(); }
    void acknowledgedWritesSurviveKills();

private:
    void seed(const QString& path);
    // Saves a one-message thread through a second connection while the
    // writer lives, as another process of the user's would.
    void writeFromSecondConnection(const QString& path, Acknowledged& acknowledged);
    void verify(const QString& path, const Acknowledged& acknowledged);
    void verifyLongThreads(ModelContext& context, const Acknowledged& acknowledged);
    void verifyBatchedThreads(ModelContext& context, const Acknowledged& acknowledged);
};

void TestStoreCrashSafety::seed(const QString& path)
{
    QProcess seeder;
    // Its errors go straight to the test's log: a message that read them
    // would take them from any later report.
    seeder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    seeder.start(QStringLiteral(VELMO_STORE_CRASH_WRITER), {path, QStringLiteral("--seed"), QString::number(kSeedMessages)});
    QVERIFY2(seeder.waitForFinished(120'000), "seeding the store did not finish");
    QVERIFY2(seeder.exitCode() == 0 && seeder.readAllStandardOutput().contains("seeded"),
             "seeding the store failed; its errors are above");
}

void TestStoreCrashSafety::acknowledgedWritesSurviveKills()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("default.store"));
    seed(path);
    if (QTest::currentTestFailed())
        return;

    Acknowledged acknowledged;
    QElapsedTimer budget;
    budget.start();
    int rounds = 0;
    int largeWriteKills = 0, checkpointKills = 0, secondWrites = 0, betweenBatchKills = 0;
    const auto everyKindLanded = [&] {
        return largeWriteKills > 0 && checkpointKills > 0 && secondWrites > 0 && betweenBatchKills > 0;
    };
    const auto moreRounds = [&] {
        if (rounds >= kMaxRounds)
            return false;
        if (rounds < kMinRounds || budget.elapsed() < kTimeBudgetMs)
            return true;
        return !everyKindLanded() && budget.elapsed() < kCoverageBudgetMs;
    };
    while (moreRounds()) {
        const auto moment = KillMoment(rounds % kKillMoments);
        const bool secondWriter = (moment == KillMoment::afterLargeWrite || moment == KillMoment::afterCheckpoint)
            && (rounds / kKillMoments) % 2 == 1;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(VELMO_STORE_CRASH_WRITER), {path});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        WriterOutput output(writer);
        // The first acknowledgement shows that the store is open and the writers are at work.
        QVERIFY2(output.waitFor([](const QByteArray&) { return true; }, 20'000),
                 "the writer acknowledged nothing; its errors are above");
        bool reached = true;
        switch (moment) {
        case KillMoment::random:
            QTest::qWait(QRandomGenerator::global()->bounded(5, 250));
            break;
        case KillMoment::afterLargeWrite:
            reached = output.waitFor(isLargeWrite, 20'000);
            largeWriteKills += reached;
            break;
        case KillMoment::afterCheckpoint:
            reached = output.waitFor(isLargeWrite, 20'000)
                && output.waitFor([](const QByteArray& line) { return line == "checkpointed"; }, 20'000);
            checkpointKills += reached;
            break;
        case KillMoment::betweenBatches:
            reached = output.waitFor(isBetweenBatches, 30'000);
            betweenBatchKills += reached;
            break;
        }
        QVERIFY2(reached || writer.state() == QProcess::Running, "the writer ended before the kill; its errors are above");
        if (reached && secondWriter) {
            writeFromSecondConnection(path, acknowledged);
            ++secondWrites;
        }
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(5000));
        collect(output.finish(), acknowledged);
        verify(path, acknowledged);
        if (QTest::currentTestFailed()) {
            qWarning("failed in round %d", rounds);
            return;
        }
        ++rounds;
    }
    qInfo("%d rounds (%d killed after a large write, %d after a checkpoint, %d between batches, %d with a second "
          "writer): %lld memory writes, %lld chat saves, %lld long threads saved, %lld saved in batches and %lld deleted",
          rounds, largeWriteKills, checkpointKills, betweenBatchKills, secondWrites, qlonglong(acknowledged.memory.size()),
          qlonglong(acknowledged.chats.size()), qlonglong(acknowledged.longThreads.size()),
          qlonglong(acknowledged.batchedWhole.size()), qlonglong(acknowledged.deleted.size()));
    QVERIFY(!acknowledged.memory.isEmpty());
    QVERIFY(!acknowledged.chats.isEmpty());
    QVERIFY(everyKindLanded());
    QVERIFY(!acknowledged.deleted.isEmpty());
}

void TestStoreCrashSafety::writeFromSecondConnection(const QString& path, Acknowledged& acknowledged)
{
    auto store = openStore(path);
    QVERIFY(store);
    velmo::test::SeedingThreadStore threads(&store->mainContext());
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ThreadSnapshot thread{id, QStringLiteral("Second writer"), QStringLiteral("agent"), QStringLiteral("/tmp/project"),
                          {RichMessage::make(QStringLiteral("from another process"), MessageRole::user, id)}};
    QVERIFY(!threads.saveThread(thread));
    acknowledged.chats.append({id, thread.messages.first().id});
}

void TestStoreCrashSafety::verify(const QString& path, const Acknowledged& acknowledged)
{
    auto store = openStore(path);
    QVERIFY(store);
    QCOMPARE(rows(store->database(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(rows(store->database(), QStringLiteral("PRAGMA foreign_key_check")), QStringList{});
    ModelContext& context = store->mainContext();

    MemoryService memory(context);
    for (const auto& [entityId, transactionId] : acknowledged.memory) {
        QVERIFY2(memory.getEntity(entityId), qPrintable(QStringLiteral("entity %1 lost").arg(entityId)));
        const auto transaction = memory.transactionById(transactionId);
        QVERIFY2(transaction, qPrintable(QStringLiteral("transaction %1 lost").arg(transactionId)));
        QVERIFY(transaction->affectedEntityIds.contains(entityId));
    }

    for (const auto& [threadId, messageId] : acknowledged.chats) {
        const auto thread = context.fetchFirst<PersistedSession>(Predicate::equals("id", threadId));
        QVERIFY2(thread && thread.value(), qPrintable(QStringLiteral("thread %1 lost").arg(threadId)));
        const auto message = context.fetchFirst<PersistedMessage>(Predicate::equals("id", messageId));
        QVERIFY2(message && message.value(), qPrintable(QStringLiteral("message %1 lost").arg(messageId)));
        QCOMPARE(message.value()->sessionReference(), std::optional<QString>(threadId));
    }

    // The messages the store held before the first kill are all still there.
    const QStringList seeded = threadsTitled(context, QStringLiteral("Seed thread"));
    QCOMPARE(seeded.size(), (kSeedMessages + kLongThreadMessages - 1) / kLongThreadMessages);
    for (const QString& id : seeded)
        QCOMPARE(messagesOf(context, id), qint64(kLongThreadMessages));
    verifyLongThreads(context, acknowledged);
    verifyBatchedThreads(context, acknowledged);
}

void TestStoreCrashSafety::verifyBatchedThreads(ModelContext& context, const Acknowledged& acknowledged)
{
    // A thread saved in batches holds its first messages, each once, as many
    // as the batches that landed wrote, and its record counts them.
    const QStringList present = threadsTitled(context, QStringLiteral("Batched thread"));
    for (const QString& id : present) {
        const auto found = context.fetch<PersistedMessage>(FetchDescriptor{Predicate::equals("sessionId", id), {}, {}});
        QVERIFY(found);
        QSet<QString> stored;
        for (const auto& message : found.value())
            stored.insert(message->id());
        const int count = int(found.value().size());
        QVERIFY2(stored.size() == count, qPrintable(QStringLiteral("thread %1 holds a message twice").arg(id)));
        QVERIFY2(count > 0 && (count % kSaveBatch == 0 || count == kLongThreadMessages),
                 qPrintable(QStringLiteral("thread %1 holds %2 messages, a batch cut").arg(id).arg(count)));
        for (int n = 0; n < count; ++n)
            QVERIFY2(stored.contains(QStringLiteral("%1-%2").arg(id).arg(n)),
                     qPrintable(QStringLiteral("thread %1 holds %2 messages but not its message %3: a later one landed "
                                               "before it").arg(id).arg(count).arg(n)));
        const auto record = context.fetchFirst<PersistedSession>(Predicate::equals("id", id));
        QVERIFY(record && record.value());
        QVERIFY2(record.value()->messageCount() == count,
                 qPrintable(QStringLiteral("thread %1 holds %2 messages and its record counts %3")
                                .arg(id).arg(count).arg(record.value()->messageCount())));
        if (acknowledged.batchedWhole.contains(id))
            QVERIFY2(count == kLongThreadMessages,
                     qPrintable(QStringLiteral("thread %1 was saved whole and holds %2 messages").arg(id).arg(count)));
    }
    for (auto batch = acknowledged.batches.cbegin(); batch != acknowledged.batches.cend(); ++batch) {
        if (acknowledged.deleting.contains(batch.key()))
            continue;
        QVERIFY2(present.contains(batch.key()),
                 qPrintable(QStringLiteral("thread %1 lost the batches it acknowledged").arg(batch.key())));
        QVERIFY2(messagesOf(context, batch.key()) >= batch.value(),
                 qPrintable(QStringLiteral("thread %1 holds %2 messages after batches of %3 landed")
                                .arg(batch.key()).arg(messagesOf(context, batch.key())).arg(batch.value())));
    }
}

void TestStoreCrashSafety::verifyLongThreads(ModelContext& context, const Acknowledged& acknowledged)
{
    // Whatever the kill interrupted, a long thread is whole or gone.
    const QStringList present = threadsTitled(context, QStringLiteral("Long thread"));
    for (const QString& id : present)
        QVERIFY2(messagesOf(context, id) == kLongThreadMessages,
                 qPrintable(QStringLiteral("thread %1 holds %2 messages").arg(id).arg(messagesOf(context, id))));
    for (const QString& id : acknowledged.longThreads) {
        const bool isPresent = present.contains(id);
        if (acknowledged.deleted.contains(id)) {
            QVERIFY2(!isPresent && messagesOf(context, id) == 0, qPrintable(QStringLiteral("deleted thread %1 is back").arg(id)));
        } else if (!acknowledged.deleting.contains(id)) {
            QVERIFY2(isPresent, qPrintable(QStringLiteral("long thread %1 lost").arg(id)));
        } else if (!isPresent) {
            QCOMPARE(messagesOf(context, id), 0);
        }
    }
}

VELMO_TEST_MAIN(TestStoreCrashSafety)
#include "tst_store_crash_safety.moc"
