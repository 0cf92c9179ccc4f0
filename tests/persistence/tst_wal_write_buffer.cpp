// The WAL write buffer gathers a transaction's frames and writes them when the
// commit frame comes: what other connections, a reopened copy and the same
// connection read must be exactly what was committed, whatever the size.
#include "persistence/WalWriteBuffer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace velmo;

namespace {

sqlite3* openThroughBuffer(const QString& path)
{
    sqlite3* db = nullptr;
    const int status = sqlite3_open_v2(WalWriteBuffer::uriFor(path).toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (status != SQLITE_OK)
        qWarning("open failed: %s", sqlite3_errmsg(db));
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, body BLOB, tag TEXT);"
                     "CREATE INDEX IF NOT EXISTS rows_tag ON rows (tag)",
                 nullptr, nullptr, nullptr);
    return db;
}

sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

bool run(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("%s: %s", sql, error);
    sqlite3_free(error);
    return ok;
}

qint64 number(sqlite3* db, const char* sql)
{
    sqlite3_stmt* query = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
        value = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return value;
}

QString text(sqlite3* db, const char* sql)
{
    sqlite3_stmt* query = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    return value;
}

// Rows of `bytes` random bytes with random tags, so that both B-trees change
// on pages all over the file.
bool insertRows(sqlite3* db, int rows, int bytes)
{
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO rows (body, tag) VALUES (randomblob(?), hex(randomblob(8)))", -1, &insert,
                           nullptr)
        != SQLITE_OK)
        return false;
    bool ok = true;
    for (int i = 0; i < rows && ok; ++i) {
        sqlite3_bind_int(insert, 1, bytes);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return ok;
}

void close(sqlite3* db)
{
    QCOMPARE(sqlite3_close_v2(db), SQLITE_OK);
}

} // namespace

class TestWalWriteBuffer : public QObject {
    Q_OBJECT
private slots:
    void commitsReachOtherConnectionsAndACopyOfTheFiles_data()
    {
        QTest::addColumn<int>("commits");
        QTest::addColumn<int>("rowsPerCommit");
        QTest::addColumn<int>("bytes");
        QTest::newRow("small commits") << 200 << 1 << 100;
        QTest::newRow("commits of many pages") << 20 << 60 << 3000;
        // Larger than one write of the system's layer and than the gathered run.
        QTest::newRow("commits of megabytes") << 3 << 800 << 3000;
    }

    void commitsReachOtherConnectionsAndACopyOfTheFiles()
    {
        QFETCH(int, commits);
        QFETCH(int, rowsPerCommit);
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* writer = openThroughBuffer(path);
        sqlite3* reader = openPlain(path);
        for (int i = 1; i <= commits; ++i) {
            QVERIFY(run(writer, "BEGIN IMMEDIATE"));
            QVERIFY(insertRows(writer, rowsPerCommit, bytes));
            QVERIFY(run(writer, "COMMIT"));
            QCOMPARE(number(reader, "SELECT COUNT(*) FROM rows"), qint64(i) * rowsPerCommit);
        }
        QCOMPARE(text(reader, "PRAGMA integrity_check"), QStringLiteral("ok"));

        // A copy of the files as they stand holds every commit: its WAL is
        // recovered from the file alone.
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
        sqlite3* recovered = openPlain(copy);
        QCOMPARE(number(recovered, "SELECT COUNT(*) FROM rows"), qint64(commits) * rowsPerCommit);
        QCOMPARE(text(recovered, "PRAGMA integrity_check"), QStringLiteral("ok"));
        close(recovered);
        close(reader);
        close(writer);
    }

    // With a tiny page cache a large transaction writes frames before its
    // commit and reads them back; rolled back, it leaves nothing.
    void spilledFramesAreReadBackAndRolledBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* writer = openThroughBuffer(path);
        QVERIFY(run(writer, "PRAGMA cache_size=10"));
        QVERIFY(insertRows(writer, 10, 100));

        QVERIFY(run(writer, "BEGIN IMMEDIATE"));
        QVERIFY(insertRows(writer, 2000, 1000));
        QCOMPARE(number(writer, "SELECT COUNT(*) FROM rows"), qint64(2010));
        QCOMPARE(number(writer, "SELECT SUM(length(body)) FROM rows"), qint64(2000 * 1000 + 10 * 100));
        QVERIFY(run(writer, "ROLLBACK"));

        sqlite3* reader = openPlain(path);
        QCOMPARE(number(reader, "SELECT COUNT(*) FROM rows"), qint64(10));
        QVERIFY(run(writer, "BEGIN IMMEDIATE"));
        QVERIFY(insertRows(writer, 500, 1000));
        QVERIFY(run(writer, "COMMIT"));
        QCOMPARE(number(reader, "SELECT COUNT(*) FROM rows"), qint64(510));
        QCOMPARE(text(reader, "PRAGMA integrity_check"), QStringLiteral("ok"));
        close(reader);
        close(writer);
    }

    // After a checkpoint the log starts again from its top, overwriting old
    // frames in place.
    void restartedLogKeepsEveryCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        sqlite3* writer = openThroughBuffer(path);
        sqlite3* other = openPlain(path);
        for (int round = 1; round <= 3; ++round) {
            QVERIFY(insertRows(writer, 50, 2000));
            QCOMPARE(number(other, "PRAGMA wal_checkpoint(RESTART)"), qint64(0));
            QVERIFY(insertRows(writer, 5, 2000));
            QCOMPARE(number(other, "SELECT COUNT(*) FROM rows"), qint64(round) * 55);
        }
        close(writer);
        QCOMPARE(text(other, "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(number(other, "SELECT COUNT(*) FROM rows"), qint64(165));
        close(other);
    }

    void uriNamesExactlyTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd name?x=1#frag%41 ü.sqlite"));
        sqlite3* writer = openThroughBuffer(path);
        QVERIFY(insertRows(writer, 3, 10));
        close(writer);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("odd name?x=1#frag%41 ü.sqlite")});
        sqlite3* reader = openPlain(path);
        QCOMPARE(number(reader, "SELECT COUNT(*) FROM rows"), qint64(3));
        close(reader);
    }
};

QTEST_GUILESS_MAIN(TestWalWriteBuffer)
#include "tst_wal_write_buffer.moc"
