// Reads of the memory graph on the reader's worker: they see what the app
// has committed, they cannot write, and a view's older reads give way to its
// newest one.
#include "../store/MemoryServiceFixture.h"

#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/MemoryLatestRead.h"

#include <QSemaphore>
#include <QSqlError>
#include <QThread>

using velmo::MemoryLatestRead;
using velmo::MemoryService;
using velmo::MemoryStoreReader;

namespace {

int liveCount(const MemoryService& service)
{
    return int(MemoryService::liveEntities(service.fetchEntities(false)).size());
}

} // namespace

class TestMemoryStoreReader : public QObject {
    Q_OBJECT
private slots:
    void seesEveryCommittedWriteOnItsOwnThread()
    {
        velmo::test::MemoryServiceFixture fixture;
        MemoryStoreReader reader(*fixture.service);
        QVERIFY(reader.runsOnWorker());
        QVERIFY(!fixture.agent(QStringLiteral("a-1")).isEmpty());

        auto first = reader.read([](const MemoryService& service) {
            return std::pair(liveCount(service), QThread::currentThread());
        });
        first.waitForFinished();
        QCOMPARE(first.result().first, 1);
        QVERIFY(first.result().second != QThread::currentThread());

        // Written after the reader's connection opened and read.
        QVERIFY(!fixture.agent(QStringLiteral("a-2")).isEmpty());
        auto second = reader.read([](const MemoryService& service) { return liveCount(service); });
        second.waitForFinished();
        QCOMPARE(second.result(), 2);
    }

    void itsConnectionRefusesWrites()
    {
        velmo::test::MemoryServiceFixture fixture;
        QVERIFY(!fixture.agent(QStringLiteral("a-1")).isEmpty());
        const int stored = fixture.rowCount(QStringLiteral("MemoryEntity"));
        MemoryStoreReader reader(*fixture.service);
        auto write = reader.read([](const MemoryService& service) {
            QSqlQuery query(service.graphStore().database());
            const bool written = query.exec(QStringLiteral("DELETE FROM \"MemoryEntity\""));
            return std::pair(written, query.lastError().text());
        });
        write.waitForFinished();
        QVERIFY(!write.result().first);
        QVERIFY2(write.result().second.contains(QLatin1String("readonly"), Qt::CaseInsensitive)
                     || write.result().second.contains(QLatin1String("read-only"), Qt::CaseInsensitive),
                 qPrintable(write.result().second));
        QCOMPARE(fixture.rowCount(QStringLiteral("MemoryEntity")), stored);
    }

    void onlyTheNewestReadIsPublished()
    {
        velmo::test::MemoryServiceFixture fixture;
        MemoryStoreReader reader(*fixture.service);
        QObject owner;
        MemoryLatestRead latest(&owner);
        QSemaphore firstRunning, releaseFirst;
        QStringList published;
        QStringList ran;
        QMutex ranLock;
        const auto note = [&](const QString& name) {
            QMutexLocker lock(&ranLock);
            ran.append(name);
        };

        // The first read is on the worker when the others are asked for: its
        // answer arrives late and is dropped. The second is still queued when
        // the third is asked for, so it never runs.
        latest.run(reader, [&](const MemoryService&) {
            note(QStringLiteral("first"));
            firstRunning.release();
            releaseFirst.acquire();
            return QStringLiteral("first");
        }, [&](QString result) { published.append(result); });
        QVERIFY(firstRunning.tryAcquire(1, 5000));
        latest.run(reader, [&](const MemoryService&) { note(QStringLiteral("second")); return QStringLiteral("second"); },
                   [&](QString result) { published.append(result); });
        latest.run(reader, [&](const MemoryService&) { note(QStringLiteral("third")); return QStringLiteral("third"); },
                   [&](QString result) { published.append(result); });
        QVERIFY(latest.busy());
        releaseFirst.release();

        QTRY_VERIFY(!latest.busy());
        QCOMPARE(published, QStringList{QStringLiteral("third")});
        QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    }

    void forgottenReadsPublishNothing()
    {
        velmo::test::MemoryServiceFixture fixture;
        MemoryStoreReader reader(*fixture.service);
        QObject owner;
        MemoryLatestRead latest(&owner);
        int published = 0;
        latest.run(reader, [](const MemoryService& service) { return liveCount(service); }, [&](int) { ++published; });
        latest.forget();
        QTRY_VERIFY(!latest.busy());
        QCOMPARE(published, 0);
    }
};

QTEST_GUILESS_MAIN(TestMemoryStoreReader)
#include "tst_memory_store_reader.moc"
