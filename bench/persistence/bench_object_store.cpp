// Saving a long chat thread and fetching its latest messages from a real store file.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"
#include "persistence/SqlText.h"
#include "persistence/WalCheckpointer.h"
#include "support/RawSqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVarLengthArray>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

constexpr int kThreadLength = 2000;
const QDateTime kStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

std::shared_ptr<PersistedMessage> messageAt(const QString& threadId, int index)
{
    RichMessage m = RichMessage::make(QStringLiteral("Message %1 of a long conversation about the store.").arg(index),
                                      index % 2 ? MessageRole::assistant : MessageRole::user, threadId);
    m.content.append(ToolCallContent{QStringLiteral("call-%1").arg(index), QStringLiteral("Bash"), QStringLiteral("ls -la"),
                                     ToolCallStatus::completed});
    m.timestamp = kStart.addSecs(index);
    return PersistedMessage::fromRichMessage(m);
}

void insertThread(ModelContext& context, const QString& threadId)
{
    context.insert(PersistedSession::create(threadId, kStart, std::nullopt, 0, std::nullopt, std::nullopt, {}, QStringLiteral("/p")));
    for (int i = 0; i < kThreadLength; ++i)
        context.insert(messageAt(threadId, i));
}

void BM_SaveThreadOf2000Messages(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto context = store->makeContext();
        insertThread(*context, QStringLiteral("thread-%1").arg(round++));
        state.ResumeTiming();
        if (auto failure = context->save())
            state.SkipWithError(qPrintable(failure->description()));
    }
    state.SetItemsProcessed(state.iterations() * kThreadLength);
}
BENCHMARK(BM_SaveThreadOf2000Messages)->Unit(benchmark::kMillisecond);

void BM_FetchLatest200Messages(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    {
        auto context = store->makeContext();
        insertThread(*context, QStringLiteral("T"));
        insertThread(*context, QStringLiteral("other"));
        context->save();
    }
    const FetchDescriptor latest{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")),
                                 {{QStringLiteral("timestamp"), false}}, 200};
    for (auto _ : state) {
        auto context = store->makeContext(); // a fresh context reads every record from the file
        auto messages = context->fetch<PersistedMessage>(latest);
        if (!messages || messages.value().size() != 200)
            state.SkipWithError("fetch failed");
        for (const auto& m : messages.value())
            benchmark::DoNotOptimize(m->toRichMessage());
    }
}
BENCHMARK(BM_FetchLatest200Messages)->Unit(benchmark::kMicrosecond);

// The baselines, through SQLite's C API: the same message rows, bound from
// the values the store binds (bindValue), and read back into Qt values as the store does.
QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

// Reads every column of every row into Qt values; the number of rows.
int readRows(sqlite3_stmt* statement)
{
    const int columns = sqlite3_column_count(statement);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(columnValue(statement, c));
        ++rows;
    }
    sqlite3_reset(statement);
    return rows;
}

// Message rows in a file of their own. The raw table has the rows' columns,
// no link to the thread, and for reading the index the newest-first read
// needs, (sessionId, timestamp DESC): newest first, ties in stored order; the store copy has the store's whole
// schema, and its rows go in through the store's own insert statement.
enum class ThreadIndex { none, forReading };

class RawMessages {
public:
    RawMessages(const QString& path, const QString& schemaOf, ThreadIndex index = ThreadIndex::none)
        : m_db(path)
    {
        const ModelSchema& schema = PersistedMessage::modelSchema();
        if (schemaOf.isEmpty()) {
            QStringList columns;
            for (const ModelField& field : schema.fields)
                columns.append(sql::quoted(field.name));
            m_db.exec(QStringLiteral("CREATE TABLE %1 (pk INTEGER PRIMARY KEY, %2)")
                          .arg(sql::quoted(schema.className), columns.join(QStringLiteral(", ")))
                          .toUtf8());
            if (index == ThreadIndex::forReading)
                m_db.exec(QStringLiteral(R"(CREATE INDEX raw_thread ON %1 ("sessionId", "timestamp" DESC))")
                              .arg(sql::quoted(schema.className))
                              .toUtf8());
            for (int i = 0; i < schema.fields.size(); ++i)
                m_fields.append(i);
            QStringList marks(schema.fields.size(), QStringLiteral("?"));
            m_insert = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(sql::quoted(schema.className), columns.join(QStringLiteral(", ")),
                                             marks.join(QLatin1Char(',')))
                                        .toUtf8());
        } else {
            m_db.copySchemaOf(schemaOf);
            m_fields = sql::writableFields(schema);
            m_insert = m_db.prepare(sql::insertStatement(schema).toUtf8());
        }
        m_begin = m_db.prepare("BEGIN");
        m_commit = m_db.prepare("COMMIT");
        m_latest = m_db.prepare(latestSql().toUtf8());
    }

    // The store's own read of a thread's newest messages.
    static QString latestSql()
    {
        const ModelSchema& schema = PersistedMessage::modelSchema();
        return QStringLiteral(R"(SELECT %1 FROM %2 WHERE "sessionId" = ? ORDER BY "timestamp" DESC, pk ASC LIMIT ?)")
            .arg(sql::selectColumns(schema), sql::quoted(schema.className));
    }

    // Rows as rawRows() gives them: a value for every field of the class.
    void insert(const QList<QVariantList>& rows)
    {
        stepDone(m_begin);
        QVarLengthArray<QByteArray, 16> held(m_fields.size());
        for (const QVariantList& row : rows) {
            for (int i = 0; i < m_fields.size(); ++i)
                bindValue(m_insert, i + 1, row[m_fields[i]], held[i]);
            stepDone(m_insert);
        }
        stepDone(m_commit);
    }

    int latest(const QByteArray& threadId, int limit)
    {
        bindText(m_latest, 1, threadId);
        sqlite3_bind_int(m_latest, 2, limit);
        return readRows(m_latest);
    }

private:
    RawSqlite m_db;
    QList<int> m_fields;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_latest = nullptr;
};

// The stored column values of a thread's messages, as the store binds them.
QList<QVariantList> rawRows(const QString& threadId)
{
    const ModelSchema& schema = PersistedMessage::modelSchema();
    QList<QVariantList> rows;
    for (int i = 0; i < kThreadLength; ++i) {
        const auto message = messageAt(threadId, i);
        QVariantList row;
        for (const ModelField& field : schema.fields)
            row.append(field.isStoreMaintained() ? QVariant(threadId) : encodeColumn(field, message->value(field.name)));
        rows.append(row);
    }
    return rows;
}

// A thread's save against SQLite alone: speed_vs_raw_row (the rows in a bare
// table) and speed_vs_store_rows (the same rows through the store's insert
// into its schema: what the schema costs, the rest being the store's own).
void BM_SaveThreadVsRawInserts(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    RawMessages raw(dir.filePath(QStringLiteral("raw.sqlite")), {});
    RawMessages storeRows(dir.filePath(QStringLiteral("store-rows.sqlite")), dir.filePath(QStringLiteral("default.store")));
    for (auto _ : state) {
        int round = 0;
        std::unique_ptr<ModelContext> context;
        QList<QVariantList> rawRound, storeRound;
        // Building the objects and rows is outside every timing.
        const auto prepare = [&] {
            context = store->makeContext();
            insertThread(*context, QStringLiteral("thread-%1").arg(round));
            rawRound = rawRows(QStringLiteral("raw-%1").arg(round));
            storeRound = rawRows(QStringLiteral("store-%1").arg(round));
            ++round;
        };
        const auto sides = runSideRounds(9, {
            {"path", [&] {
                 if (auto failure = context->save())
                     qFatal("bench: %s", qPrintable(failure->description()));
             }},
            {"raw_row", [&] { raw.insert(rawRound); }},
            {"store_rows", [&] { storeRows.insert(storeRound); }},
        }, prepare);
        reportSideSpeeds(state, sides, kThreadLength);
    }
}
BENCHMARK(BM_SaveThreadVsRawInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

// The newest 200 of a 2,000-message thread against SQLite alone:
// time_vs_raw_indexed_query (a bare table with an index on the thread and
// time) and time_vs_store_query (the store's own query on the store's file,
// read into Qt values: what the store adds is building the messages).
void BM_FetchLatest200VsRawIndexedQuery(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("default.store"));
    auto store = std::move(ObjectStore::open(storePath).value());
    RawMessages raw(dir.filePath(QStringLiteral("raw.sqlite")), {}, ThreadIndex::forReading);
    {
        auto context = store->makeContext();
        insertThread(*context, QStringLiteral("T"));
        insertThread(*context, QStringLiteral("other"));
        context->save();
        raw.insert(rawRows(QStringLiteral("T")));
        raw.insert(rawRows(QStringLiteral("other")));
    }
    RawSqlite storeFile(storePath);
    sqlite3_stmt* storeQuery = storeFile.prepare(RawMessages::latestSql().toUtf8());
    const FetchDescriptor latest{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")),
                                 {{QStringLiteral("timestamp"), false}}, 200};
    const QByteArray thread("T");
    for (auto _ : state) {
        const auto sides = runSideRounds(41, {
            {"path", [&] {
                 for (int i = 0; i < 10; ++i) {
                     auto context = store->makeContext();
                     auto messages = context->fetch<PersistedMessage>(latest);
                     if (!messages || messages.value().size() != 200)
                         qFatal("bench: fetch failed");
                 }
             }},
            {"raw_indexed_query", [&] {
                 for (int i = 0; i < 10; ++i)
                     if (raw.latest(thread, 200) != 200)
                         qFatal("bench: raw fetch failed");
             }},
            {"store_query", [&] {
                 for (int i = 0; i < 10; ++i) {
                     bindText(storeQuery, 1, thread);
                     sqlite3_bind_int(storeQuery, 2, 200);
                     if (readRows(storeQuery) != 200)
                         qFatal("bench: store query failed");
                 }
             }},
        });
        reportSideTimes(state, sides);
    }
}
BENCHMARK(BM_FetchLatest200VsRawIndexedQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace


// The longest commit of a writer whose log has grown past the size at which
// it checkpoints itself, with another connection holding an old snapshot (as
// a reader in the middle of a long read does) and, the baseline, with none.
// A commit runs on the window's thread: its longest wait is the window's
// longest freeze.
qint64 longestCommitMs(bool heldSnapshot)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("store.sqlite")).toUtf8();
    const auto open = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=5000;"
                         "CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, body BLOB)", nullptr, nullptr, nullptr);
        return db;
    };
    sqlite3* db = open();
    sqlite3* reader = open();
    if (heldSnapshot)
        sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM rows;", nullptr, nullptr, nullptr);
    // Rows of 8,000 bytes, about 3 log pages a commit.
    constexpr int kRows = (WalCheckpointer::kWriterCheckpointPages + 2000) / 3;
    qint64 longest = 0;
    {
        WalCheckpointer checkpointer(db, QString::fromUtf8(path));
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO rows (body) VALUES (randomblob(8000))", -1, &insert, nullptr);
        QElapsedTimer commit;
        for (int i = 0; i < kRows; ++i) {
            commit.start();
            sqlite3_step(insert);
            sqlite3_reset(insert);
            longest = std::max(longest, commit.elapsed());
        }
        sqlite3_finalize(insert);
    }
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    sqlite3_close(db);
    return longest;
}

void BM_CommitBesideAHeldSnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        state.counters["baseline_longest_commit_ms"] = double(longestCommitMs(false));
        state.counters["longest_commit_ms"] = double(longestCommitMs(true));
    }
}
BENCHMARK(BM_CommitBesideAHeldSnapshot)->Unit(benchmark::kMillisecond)->Iterations(1);
int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
