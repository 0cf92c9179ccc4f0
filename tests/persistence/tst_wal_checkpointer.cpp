// The store's WAL is copied back by a worker connection instead of inside a
// writer's commit: the main file catches up, and the WAL stays bounded.
#include "persistence/WalCheckpointer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Opened as the store opens its own: a connection reading the log's header
// while the writer changes it takes the write lock for a moment, so the
// writer waits for it instead of failing with SQLITE_BUSY. The wait is set
// before anything else: switching to WAL reads the file, and a connection
// without it would give up at its first lock.
sqlite3* openWal(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                         "CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, body BLOB)",
                     nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("opening the test's store failed: %s", error);
    return db;
}

// A connection whose read transaction stays open on the store as it is now.
sqlite3* openReaderHoldingASnapshot(const QString& path)
{
    sqlite3* reader = openWal(path);
    sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM rows;", nullptr, nullptr, nullptr);
    return reader;
}

// One commit per row of `bytes` random bytes, so each commit adds WAL pages.
void writeRows(sqlite3* db, int rows, int bytes)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows (body) VALUES (randomblob(?))", -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int(insert, 1, bytes);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// Rows of 8,000 bytes (about 3 WAL pages a commit) written under a
// checkpointer, until its worker has completed a checkpoint. The worker has
// stopped when this returns.
bool writeWhileCheckpointing(sqlite3* db, const QString& path, int rows)
{
    velmo::WalCheckpointer checkpointer(db, path);
    writeRows(db, rows, 8000);
    return QTest::qWaitFor([&] { return checkpointer.completedCheckpoints() > 0; }, 20000);
}

// One commit of `rows` rows of 8,000 bytes each (about 3 WAL pages a row).
void writeOneCommit(sqlite3* db, int rows)
{
    QCOMPARE(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    writeRows(db, rows, 8000);
    QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Rows in the main database file alone, read from a copy without its WAL.
int rowsInMainFile(const QTemporaryDir& dir, const QString& path)
{
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    QFile::remove(copy);
    QFile::copy(path, copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM rows", -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close_v2(db);
    return rows;
}

} // namespace

class TestWalCheckpointer : public QObject {
    Q_OBJECT
private slots:
    void workerCopiesTheWalBackAndKeepsItBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* db = openWal(path);
        // Well past the worker's checkpoint size several times over.
        QVERIFY(writeWhileCheckpointing(db, path, 4000));
        // Pages reached the main file. Copied while the writer wrote, it
        // need not be whole on its own: with its WAL it is.
        QVERIFY(QFileInfo(path).size() > 1024 * 1024);
        // The writer's own checkpoint can meet one of the worker's, and then
        // the WAL grows until the worker's pass ends.
        using velmo::WalCheckpointer;
        const qint64 walLimit =
            qint64(WalCheckpointer::kWriterCheckpointPages + WalCheckpointer::kCheckpointPages) * (4096 + 24);
        QVERIFY2(QFileInfo(path + QStringLiteral("-wal")).size() < walLimit,
                 QByteArray::number(QFileInfo(path + QStringLiteral("-wal")).size()).constData());
        writeRows(db, 10, 100);
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        // Closing the last connection copies everything back.
        QCOMPARE(rowsInMainFile(dir, path), 4010);
    }

    // Well short of the size at which the writer checkpoints itself, pages
    // reach the main file: the worker's checkpoints copy them.
    void workerCheckpointsBeforeTheWriterHasTo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* db = openWal(path);
        // Past the worker's checkpoint size, a fifth of the writer's.
        QVERIFY(writeWhileCheckpointing(db, path, 1100));
        QVERIFY2(QFileInfo(path).size() > 1024 * 1024, "no page reached the main file");
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
    }

    // After a checkpoint has caught up the log restarts from the top; a first
    // commit at least as large as the one that woke the worker before wakes
    // it again.
    void workerWakesAfterTheLogRestarts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* db = openWal(path);
        {
            velmo::WalCheckpointer checkpointer(db, path);
            writeOneCommit(db, 600); // past the worker's checkpoint size
            QVERIFY(QTest::qWaitFor([&] { return checkpointer.completedCheckpoints() == 1; }, 20000));
            QCOMPARE(rowsInMainFile(dir, path), 600);
            writeOneCommit(db, 700); // restarts the log, larger than the first
            QVERIFY2(QTest::qWaitFor([&] { return checkpointer.completedCheckpoints() == 2; }, 20000),
                     "the worker was not woken after the log restarted");
            QCOMPARE(rowsInMainFile(dir, path), 1300);
        }
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
    }

    // Connections of one store file committing back to back (the app beside
    // another process of the user's, each with its checkpointer) never leave
    // the moment a passive checkpoint needs for the log to start again from
    // the top: the log stays bounded all the same.
    void theWalStaysBoundedWhileSeveralConnectionsWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* keeper = openWal(path); // keeps the log from being removed as writers close
        using velmo::WalCheckpointer;
        constexpr int kWriters = 3;
        // Rows of 16,000 bytes (about 5 WAL pages a commit): together several
        // times the size at which a writer checkpoints itself.
        constexpr int kRowsEach = 4 * WalCheckpointer::kWriterCheckpointPages / 5;
        const QString wal = path + QStringLiteral("-wal");
        std::atomic<int> failed = 0;
        std::mutex firstFailureMutex;
        QString firstFailure;
        std::atomic<qint64> largest = 0;
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&] {
                sqlite3* db = openWal(path);
                // SQLite's wait for a lock is not fair: on a loaded machine a
                // connection committing back to back holds another off for
                // seconds. The log's size is what is measured here, so each
                // writer waits for its turn as long as it takes.
                sqlite3_busy_timeout(db, 60000);
                {
                    WalCheckpointer checkpointer(db, path);
                    sqlite3_stmt* insert = nullptr;
                    sqlite3_prepare_v2(db, "INSERT INTO rows (body) VALUES (randomblob(16000))", -1, &insert, nullptr);
                    for (int i = 0; i < kRowsEach; ++i) {
                        QElapsedTimer stepTime;
                        stepTime.start();
                        if (const int step = sqlite3_step(insert); step != SQLITE_DONE) {
                            ++failed;
                            std::lock_guard lock(firstFailureMutex);
                            if (firstFailure.isEmpty())
                                firstFailure = QStringLiteral("row %1 failed after %2 ms: %3")
                                                   .arg(i).arg(stepTime.elapsed())
                                                   .arg(QString::fromUtf8(sqlite3_errmsg(db)));
                        }
                        sqlite3_reset(insert);
                        if (i % 64 == 0) {
                            const qint64 size = QFileInfo(wal).size();
                            for (qint64 seen = largest; size > seen && !largest.compare_exchange_weak(seen, size);) {
                            }
                        }
                    }
                    sqlite3_finalize(insert);
                }
                sqlite3_close(db);
            });
        for (auto& writer : writers)
            writer.join();
        QVERIFY2(failed == 0, qPrintable(firstFailure));
        // A log that never starts again holds all that was written. One that
        // does grows on while a checkpoint under way copies it and syncs the
        // file, past the writers' checkpoint size by what they add meanwhile:
        // on a busy disk, about as much again.
        const qint64 written = qint64(kWriters) * kRowsEach * 16000;
        const qint64 bound = written / 2;
        QVERIFY2(largest < bound, qPrintable(QStringLiteral("while %1 connections wrote %2 MB, the store's log grew to "
                                                            "%3 MB on the disk; it should stay under %4 MB")
                                                 .arg(kWriters).arg(written / (1024 * 1024)).arg(largest / (1024 * 1024))
                                                 .arg(bound / (1024 * 1024))));
        QCOMPARE(sqlite3_close(keeper), SQLITE_OK);
        QCOMPARE(rowsInMainFile(dir, path), kWriters * kRowsEach);
    }

    // Another connection reading back to back (the app's readers, another
    // process of the user's) always holds some snapshot of the log, so a
    // log copied back whole never starts again at a commit: the worker
    // restarts it, long before the writer would have to on its own thread.
    void theWorkerRestartsTheLogWhileAnotherConnectionReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* db = openWal(path);
        using velmo::WalCheckpointer;
        std::atomic<bool> writing = true;
        std::thread reader([&] {
            sqlite3* r = openWal(path);
            sqlite3_stmt* count = nullptr;
            sqlite3_prepare_v2(r, "SELECT COUNT(*) FROM rows", -1, &count, nullptr);
            while (writing) {
                sqlite3_step(count);
                sqlite3_reset(count);
            }
            sqlite3_finalize(count);
            sqlite3_close(r);
        });
        // Rows of 8,000 bytes (about 3 WAL pages a commit): three times the
        // size at which the writer checkpoints itself.
        constexpr int kRows = WalCheckpointer::kWriterCheckpointPages;
        const QString wal = path + QStringLiteral("-wal");
        qint64 largest = 0;
        {
            WalCheckpointer checkpointer(db, path);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO rows (body) VALUES (randomblob(8000))", -1, &insert, nullptr);
            for (int i = 0; i < kRows; ++i) {
                QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
                sqlite3_reset(insert);
                if (i % 64 == 0)
                    largest = std::max(largest, QFileInfo(wal).size());
                // Saves as an app makes them, not faster than the worker can copy.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            sqlite3_finalize(insert);
        }
        writing = false;
        reader.join();
        const qint64 bound = qint64(WalCheckpointer::kWriterCheckpointPages) * (4096 + 24);
        QVERIFY2(largest < bound, qPrintable(QStringLiteral("while another connection read, the store's log grew to %1 MB "
                                                            "on the disk, till the writer had to restart it inside a save; "
                                                            "the worker should restart it under %2 MB")
                                                 .arg(largest / (1024 * 1024)).arg(bound / (1024 * 1024))));
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        QCOMPARE(rowsInMainFile(dir, path), kRows);
    }

    void aReaderHoldingAnOldSnapshotLosesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* db = openWal(path);
        // A reader holding an old snapshot stops every checkpoint short of
        // the WAL's end: the worker's checkpoints come out partial.
        sqlite3* reader = openReaderHoldingASnapshot(path);
        {
            velmo::WalCheckpointer checkpointer(db, path);
            writeRows(db, 2000, 8000);
        }
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        QCOMPARE(rowsInMainFile(dir, path), 2000);
    }

    // A reader holding an old snapshot (another process of the user's, a
    // read left open) keeps the log from starting again. Once the log is far
    // past its size the writer tries to restart it inside a commit, on the
    // thread that saves: that try waits for the reader only briefly, never
    // for the whole busy timeout of the connection, and every row lands.
    // (How long such a save waits is bench_object_store's
    // BM_CommitBesideAHeldSnapshot.)
    void savesLandBesideAReaderHoldingAnOldSnapshot()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* db = openWal(path);
        sqlite3* reader = openReaderHoldingASnapshot(path);
        // Rows of 8,000 bytes (about 3 WAL pages a commit), past the size at
        // which the writer checkpoints itself.
        constexpr int kRows = (velmo::WalCheckpointer::kWriterCheckpointPages + 2000) / 3;
        {
            velmo::WalCheckpointer checkpointer(db, path);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO rows (body) VALUES (randomblob(8000))", -1, &insert, nullptr);
            for (int i = 0; i < kRows; ++i) {
                QVERIFY2(sqlite3_step(insert) == SQLITE_DONE,
                         qPrintable(QStringLiteral("save %1 of %2 failed beside the reader: %3").arg(i + 1).arg(kRows).arg(sqlite3_errmsg(db))));
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        QCOMPARE(rowsInMainFile(dir, path), kRows);
    }
};

QTEST_GUILESS_MAIN(TestWalCheckpointer)
#include "tst_wal_checkpointer.moc"
