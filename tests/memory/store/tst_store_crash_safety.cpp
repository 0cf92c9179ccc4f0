// The store keeps every write it acknowledged when the process dies: a writer
// process doing memory writes and chat saves at once is killed with SIGKILL at
// random moments, round after round on the same file, and each time the
// reopened store must be intact and hold everything the writer printed.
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

constexpr int kMaxRounds = 40;
constexpr qint64 kTimeBudgetMs = 25'000; // whichever ends first

struct Acknowledged {
    QList<std::pair<QString, QString>> memory; // entity id, transaction id
    QList<std::pair<QString, QString>> chats;  // thread id, message id
};

// Only complete lines: a line cut by the kill was never acknowledged.
void collect(const QByteArray& output, Acknowledged& acknowledged)
{
    const qsizetype end = output.lastIndexOf('\n');
    for (const QByteArray& line : output.left(end + 1).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        const std::pair ids{QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2])};
        (parts[0] == "memory" ? acknowledged.memory : acknowledged.chats).append(ids);
    }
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

} // namespace

class TestStoreCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerMemoryModels(); }
    void acknowledgedWritesSurviveKills();

private:
    void verify(const QString& path, const Acknowledged& acknowledged);
};

void TestStoreCrashSafety::acknowledgedWritesSurviveKills()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("default.store"));
    Acknowledged acknowledged;
    QElapsedTimer budget;
    budget.start();
    int rounds = 0;
    while (rounds < kMaxRounds && (rounds < 5 || budget.elapsed() < kTimeBudgetMs)) {
        QProcess writer;
        writer.start(QStringLiteral(VELMO_STORE_CRASH_WRITER), {path});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // Kill at a random moment once writes flow: the first acknowledgement
        // shows that the store is open and both writers are at work.
        QByteArray output;
        while (!output.contains('\n') && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            output += writer.readAllStandardOutput();
        }
        QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
        QTest::qWait(QRandomGenerator::global()->bounded(5, 250));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(5000));
        output += writer.readAllStandardOutput();
        collect(output, acknowledged);
        verify(path, acknowledged);
        if (QTest::currentTestFailed())
            return;
        ++rounds;
    }
    qInfo("%d rounds, %lld memory writes and %lld chat saves acknowledged", rounds,
          qlonglong(acknowledged.memory.size()), qlonglong(acknowledged.chats.size()));
    QVERIFY(!acknowledged.memory.isEmpty());
    QVERIFY(!acknowledged.chats.isEmpty());
}

void TestStoreCrashSafety::verify(const QString& path, const Acknowledged& acknowledged)
{
    auto opened = ObjectStore::open(path);
    QVERIFY2(opened.ok(), opened.ok() ? "" : qPrintable(opened.error().description()));
    ObjectStore& store = *opened.value();
    QCOMPARE(rows(store.database(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(rows(store.database(), QStringLiteral("PRAGMA foreign_key_check")), QStringList{});

    MemoryService memory(store.mainContext());
    for (const auto& [entityId, transactionId] : acknowledged.memory) {
        QVERIFY2(memory.getEntity(entityId), qPrintable(QStringLiteral("entity %1 lost").arg(entityId)));
        const auto transaction = memory.transactionById(transactionId);
        QVERIFY2(transaction, qPrintable(QStringLiteral("transaction %1 lost").arg(transactionId)));
        QVERIFY(transaction->affectedEntityIds.contains(entityId));
    }

    const auto messages = store.mainContext().fetch<PersistedMessage>();
    QVERIFY(messages.ok());
    QHash<QString, std::optional<QString>> threadOfMessage;
    for (const auto& message : messages.value())
        threadOfMessage.insert(message->id(), message->sessionReference());
    const auto threads = store.mainContext().fetch<PersistedSession>();
    QVERIFY(threads.ok());
    QSet<QString> threadIds;
    for (const auto& thread : threads.value())
        threadIds.insert(thread->id());
    for (const auto& [threadId, messageId] : acknowledged.chats) {
        QVERIFY2(threadIds.contains(threadId), qPrintable(QStringLiteral("thread %1 lost").arg(threadId)));
        QVERIFY2(threadOfMessage.contains(messageId), qPrintable(QStringLiteral("message %1 lost").arg(messageId)));
        QCOMPARE(threadOfMessage.value(messageId), std::optional<QString>(threadId));
    }
}

VELMO_TEST_MAIN(TestStoreCrashSafety)
#include "tst_store_crash_safety.moc"
