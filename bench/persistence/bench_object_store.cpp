// Saving a long chat thread and fetching its latest messages from a real store file.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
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

// The baselines: the same message rows in a plain table of a separate file
// (WAL, synchronous=NORMAL), written through one prepared statement in one
// transaction and read with an index on (sessionId, timestamp).
class RawMessages {
public:
    explicit RawMessages(const QString& path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench.raw"));
        m_db.setDatabaseName(path);
        m_db.open();
        QSqlQuery setup(m_db);
        setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        setup.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        setup.exec(QStringLiteral(R"(CREATE TABLE raw (pk INTEGER PRIMARY KEY, id TEXT, role TEXT, timestamp TEXT,
            status TEXT, contentData BLOB, sessionId TEXT, costUsd REAL, durationMs INTEGER, session TEXT))"));
        setup.exec(QStringLiteral("CREATE INDEX raw_thread ON raw (sessionId, timestamp)"));
    }
    ~RawMessages()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench.raw"));
    }

    void insert(const QList<QVariantList>& rows)
    {
        m_db.transaction();
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral("INSERT INTO raw VALUES (NULL,?,?,?,?,?,?,?,?,?)"));
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row[i]);
            insert.exec();
        }
        m_db.commit();
    }

    int latest(const QString& threadId, int limit)
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT * FROM raw WHERE sessionId = ? ORDER BY timestamp DESC, pk ASC LIMIT ?"));
        query.addBindValue(threadId);
        query.addBindValue(limit);
        query.exec();
        int rows = 0;
        while (query.next()) {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        return rows;
    }

private:
    QSqlDatabase m_db;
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

void BM_SaveThreadVsRawInserts(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    RawMessages raw(dir.filePath(QStringLiteral("raw.sqlite")));
    for (auto _ : state) {
        int round = 0;
        std::unique_ptr<ModelContext> context;
        QList<QVariantList> rows;
        // Building the objects and rows is outside both timings.
        const auto prepare = [&] {
            context = store->makeContext();
            insertThread(*context, QStringLiteral("thread-%1").arg(round));
            rows = rawRows(QStringLiteral("raw-%1").arg(round));
            ++round;
        };
        std::vector<double> ratios, pathNs, baselineNs;
        QElapsedTimer timer;
        for (int r = 0; r < 9; ++r) {
            prepare();
            timer.start();
            if (auto failure = context->save())
                state.SkipWithError(qPrintable(failure->description()));
            const double p = double(timer.nsecsElapsed());
            timer.start();
            raw.insert(rows);
            const double b = double(timer.nsecsElapsed());
            ratios.push_back(p / b);
            pathNs.push_back(p);
            baselineNs.push_back(b);
        }
        reportSpeed(state, {medianOf(ratios), medianOf(pathNs), medianOf(baselineNs)}, kThreadLength);
    }
}
BENCHMARK(BM_SaveThreadVsRawInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FetchLatest200VsRawIndexedQuery(benchmark::State& state)
{
    QTemporaryDir dir;
    auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("default.store"))).value());
    RawMessages raw(dir.filePath(QStringLiteral("raw.sqlite")));
    {
        auto context = store->makeContext();
        insertThread(*context, QStringLiteral("T"));
        insertThread(*context, QStringLiteral("other"));
        context->save();
        raw.insert(rawRows(QStringLiteral("T")));
        raw.insert(rawRows(QStringLiteral("other")));
    }
    const FetchDescriptor latest{Predicate::equals(QStringLiteral("sessionId"), QStringLiteral("T")),
                                 {{QStringLiteral("timestamp"), false}}, 200};
    for (auto _ : state) {
        const auto result = runRatioRounds(
            41,
            [&] {
                for (int i = 0; i < 10; ++i) {
                    auto context = store->makeContext();
                    auto messages = context->fetch<PersistedMessage>(latest);
                    if (!messages || messages.value().size() != 200)
                        qFatal("bench: fetch failed");
                }
            },
            [&] {
                for (int i = 0; i < 10; ++i)
                    if (raw.latest(QStringLiteral("T"), 200) != 200)
                        qFatal("bench: raw fetch failed");
            });
        reportTime(state, result);
    }
}
BENCHMARK(BM_FetchLatest200VsRawIndexedQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
