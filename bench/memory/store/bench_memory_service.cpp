// The memory service on a real store file: writes with a unique attribute,
// graph queries, audit trails and palette assignments at large graph sizes.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "core/Iso8601.h"
#include "memory/store/MemoryGraphStore.h"
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ObjectStore.h"
#include "persistence/SqliteStatement.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

const MemoryWriteContext kContext{QStringLiteral("bench/agent"), QStringLiteral("thread")};

struct Graph {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<MemoryService> service;

    Graph()
    {
        store = std::move(ObjectStore::open(folder.filePath(QStringLiteral("default.store")), memoryModelSchemas()).value());
        service = std::make_unique<MemoryService>(store->mainContext());
        service->bootstrap();
    }
};

const char* const kTypes[] = {"document", "agent", "routine"};

// Entities of the three core types and relations between them, written in
// one save so that setting up a large graph is quick.
void fill(Graph& graph, int entityCount, int relationCount)
{
    MemoryStoreBatch batch;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    QStringList ids;
    for (int i = 0; i < entityCount; ++i) {
        const QString type = QString::fromLatin1(kTypes[i % 3]);
        const QByteArray attributes = QStringLiteral(R"({"title":"t%1","agent_id":"a%1","routine_id":"r%1"})")
                                          .arg(i)
                                          .toUtf8();
        ids.append(newMemoryId());
        batch.entities.append(MemoryEntity::create(ids.last(), type, attributes, {QStringLiteral("bench")},
                                                   kContext.agentId, QStringLiteral("T"), std::nullopt,
                                                   start.addMSecs(i)));
    }
    for (int i = 0; i < relationCount; ++i)
        batch.relations.append(MemoryRelation::create(newMemoryId(), QStringLiteral("references"),
                                                      ids[(i * 7) % entityCount], ids[(i * 13 + 1) % entityCount],
                                                      std::nullopt, "{}", kContext.agentId, QStringLiteral("T"),
                                                      start.addMSecs(i)));
    graph.service->graphStore().save(batch);
}

void BM_RegisterEntitiesWithUniqueAttribute(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Graph graph;
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            const auto result = graph.service->registerEntity(
                QStringLiteral("agent"), {{QStringLiteral("agent_id"), QStringLiteral("agent-%1").arg(i)}}, {},
                std::nullopt, kContext);
            if (!result.isOk())
                state.SkipWithError("a write was rejected");
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RegisterEntitiesWithUniqueAttribute)->Unit(benchmark::kMillisecond)->Iterations(1);

// The baseline: rows of the entity table's shape written through one prepared
// statement into a WAL file with synchronous=NORMAL, as one transaction per
// `rowsPerCommit` rows.
class RawTable {
public:
    explicit RawTable(const QString& path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench.raw"));
        m_db.setDatabaseName(path);
        m_db.open();
        QSqlQuery setup(m_db);
        setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        setup.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        setup.exec(QStringLiteral(R"(CREATE TABLE raw (pk INTEGER PRIMARY KEY, id TEXT, typeName TEXT,
            attributesJSON BLOB, labels TEXT, createdAt TEXT, updatedAt TEXT, createdByAgent TEXT,
            lastUpdatedByAgent TEXT, creationTxnId TEXT, lastUpdateTxnId TEXT, deletedAt TEXT,
            deletedByAgent TEXT, deletionTxnId TEXT, bodyPath TEXT))"));
        m_insert = QSqlQuery(m_db);
        m_insert.prepare(QStringLiteral("INSERT INTO raw VALUES (NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    }
    ~RawTable()
    {
        m_insert = QSqlQuery();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench.raw"));
    }

    void write(int rows, int rowsPerCommit)
    {
        for (int i = 0; i < rows; ++i) {
            if (i % rowsPerCommit == 0)
                m_db.transaction();
            const QString id = newMemoryId();
            const QString now = QStringLiteral("2026-01-01T00:00:00.000Z");
            const QVariantList values{id, QStringLiteral("agent"), QByteArray(R"({"agent_id":"a"})"),
                                      QStringLiteral("[]"), now, now, QStringLiteral("bench/agent"),
                                      QStringLiteral("bench/agent"), id, id, QVariant(), QVariant(), QVariant(),
                                      QVariant()};
            for (int v = 0; v < values.size(); ++v)
                m_insert.bindValue(v, values[v]);
            m_insert.exec();
            if (i % rowsPerCommit == rowsPerCommit - 1 || i == rows - 1)
                m_db.commit();
        }
    }

private:
    QSqlDatabase m_db;
    QSqlQuery m_insert;
};

// The rows a batch of registers stores, and nothing else: each entity's
// uniqueness lookup, its row, its value-index row and its transaction record,
// written through the store's own statement layer on a store's connection.
// The path's speed over this one's is what the service adds to SQLite's work.
class BareStoreRows {
public:
    explicit BareStoreRows(const QSqlDatabase& database) : m_statements(SqliteStatementCache::of(database)) {}

    void write(int rows)
    {
        static const QString begin = QStringLiteral("BEGIN IMMEDIATE");
        static const QString commit = QStringLiteral("COMMIT");
        static const QString lookup = QStringLiteral(R"(SELECT "entityId" FROM "MemoryEntityValueIndex"
            WHERE "typeName" = ? AND "attribute" = ? AND "valueKey" = ?)");
        static const QString entity = QStringLiteral(R"(INSERT INTO "MemoryEntity" ("id", "typeName",
            "attributesJSON", "labels", "createdAt", "updatedAt", "createdByAgent", "lastUpdatedByAgent",
            "creationTxnId", "lastUpdateTxnId") VALUES (?,?,?,?,?,?,?,?,?,?))");
        static const QString value = QStringLiteral(R"(INSERT INTO "MemoryEntityValueIndex" ("typeName",
            "attribute", "valueKey", "entityId") VALUES (?,?,?,?))");
        static const QString transaction = QStringLiteral(R"(INSERT INTO "MemoryWriteTransaction" ("id",
            "timestamp", "agentId", "executionId", "operation", "inputPayloadJSON", "validationOutcome",
            "affectedEntityIds", "affectedRelationIds", "reverted") VALUES (?,?,?,?,?,?,?,?,?,?))");
        const QString type = QStringLiteral("agent"), attribute = QStringLiteral("agent_id");
        const QString agent = QStringLiteral("bench/agent");
        run(begin);
        for (int i = 0; i < rows; ++i) {
            const QString entityId = newMemoryId();
            const QString txnId = newMemoryId();
            const QString agentId = QStringLiteral("agent-%1").arg(m_next++);
            const QString key = MemoryGraphStore::valueKey(agentId);
            const QByteArray attributes = R"({"agent_id":")" + agentId.toLatin1() + R"("})";
            const QString now = isoDateTimeText(QDateTime::currentDateTimeUtc());
            SqliteStatement* found = statement(lookup);
            found->bindAll(type, attribute, key);
            while (found->next()) {
            }
            found->reset();
            run(entity, entityId, type, attributes, QStringLiteral("[]"), now, now, agent, agent, txnId, txnId);
            run(value, type, attribute, key, entityId);
            run(transaction, txnId, now, agent, QStringLiteral("thread"), QStringLiteral("register_entity"),
                R"({"attributes":)" + attributes + R"(,"body_path":null,"labels":[],"type_name":"agent"})",
                QStringLiteral("ok"), QStringLiteral("[\"%1\"]").arg(entityId), QStringLiteral("[]"), 0);
        }
        run(commit);
    }

private:
    SqliteStatement* statement(const QString& sql)
    {
        SqliteStatement* statement = m_statements->statement(sql);
        if (!statement)
            qFatal("bench: %s", qPrintable(m_statements->lastError()));
        return statement;
    }

    template <typename... Values>
    void run(const QString& sql, const Values&... values)
    {
        SqliteStatement* query = statement(sql);
        query->bindAll(values...);
        if (!query->exec())
            qFatal("bench: %s", qPrintable(query->error()));
    }

    std::shared_ptr<SqliteStatementCache> m_statements;
    int m_next = 0;
};

constexpr int kWritesPerRound = 200;
constexpr int kRounds = 15;

void BM_SingleWriteVsRawCommit(benchmark::State& state)
{
    for (auto _ : state) {
        Graph graph;
        RawTable raw(graph.folder.filePath(QStringLiteral("raw.sqlite")));
        int next = 0;
        const auto result = runRatioRounds(
            kRounds,
            [&] {
                for (int i = 0; i < kWritesPerRound; ++i)
                    graph.service->registerEntity(QStringLiteral("agent"),
                                                  {{QStringLiteral("agent_id"), QStringLiteral("agent-%1").arg(next++)}},
                                                  {}, std::nullopt, kContext);
            },
            [&] { raw.write(kWritesPerRound, 1); });
        reportSpeed(state, result, kWritesPerRound);
    }
}
BENCHMARK(BM_SingleWriteVsRawCommit)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kBatchSize = 100;

void BM_BatchOf100VsRawTransaction(benchmark::State& state)
{
    for (auto _ : state) {
        Graph graph;
        RawTable raw(graph.folder.filePath(QStringLiteral("raw.sqlite")));
        int next = 0;
        const auto result = runRatioRounds(
            kRounds,
            [&] {
                QList<EntityDraft> drafts;
                for (int i = 0; i < kBatchSize; ++i)
                    drafts.append({QStringLiteral("agent"),
                                   {{QStringLiteral("agent_id"), QStringLiteral("agent-%1").arg(next++)}},
                                   {},
                                   std::nullopt});
                const auto r = graph.service->registerEntities(drafts, kContext);
                if (!r.isOk())
                    qFatal("bench: a batch was rejected: %s", qPrintable(r.rejection.errors.value(0).message));
            },
            [&] { raw.write(kBatchSize, kBatchSize); });
        reportSpeed(state, result, kBatchSize);
        // The same comparison for the stored rows alone, in a store of their own.
        Graph bare;
        BareStoreRows rows(bare.store->database());
        const auto rowsAlone = runRatioRounds(kRounds, [&] { rows.write(kBatchSize); },
                                              [&] { raw.write(kBatchSize, kBatchSize); });
        state.counters["rows_alone_speed_vs_baseline"] = 1.0 / rowsAlone.medianRatio;
    }
}
BENCHMARK(BM_BatchOf100VsRawTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QueryGraphOver100kEntities(benchmark::State& state)
{
    Graph graph;
    fill(graph, 100000, 0);
    for (auto _ : state) {
        const auto all = graph.service->queryGraph(std::nullopt, std::nullopt, std::nullopt, false);
        const auto limited = graph.service->queryGraph(QStringLiteral("agent"), std::nullopt, 50, false);
        benchmark::DoNotOptimize(all.size() + limited.size());
    }
}
BENCHMARK(BM_QueryGraphOver100kEntities)->Unit(benchmark::kMillisecond);

void BM_AuditEntityOver1MTransactions(benchmark::State& state)
{
    Graph graph;
    const QString entityId = newMemoryId();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int chunk = 0; chunk < 10; ++chunk) {
        MemoryStoreBatch batch;
        for (int i = 0; i < 100000; ++i) {
            const int n = chunk * 100000 + i;
            const QStringList affected{n % 1000 == 0 ? entityId : QStringLiteral("E%1").arg(n)};
            batch.transactions.append(MemoryWriteTransaction::create(
                newMemoryId(), start.addMSecs(n), kContext.agentId, kContext.executionId,
                QStringLiteral("update_entity"), "{}", QStringLiteral("ok"), std::nullopt, affected, {}, std::nullopt));
        }
        graph.service->graphStore().save(batch);
    }
    for (auto _ : state) {
        const auto trail = graph.service->auditEntity(entityId);
        if (trail.size() != 1000)
            state.SkipWithError("unexpected trail length");
        benchmark::DoNotOptimize(trail.size());
    }
}
BENCHMARK(BM_AuditEntityOver1MTransactions)->Unit(benchmark::kMillisecond);

void BM_PaletteOver10kEntities30kRelations(benchmark::State& state)
{
    Graph graph;
    fill(graph, 10000, 30000);
    for (auto _ : state)
        benchmark::DoNotOptimize(graph.service->paletteAssignments(12));
}
BENCHMARK(BM_PaletteOver10kEntities30kRelations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
