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
#include "support/RawSqlite.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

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

// The baselines, through SQLite's C API in a file of their own: one entity
// row a write, as one transaction per `rowsPerCommit` rows. The raw row goes
// into a table of the entity's shape with no index; the indexed row into a
// copy of the store's whole schema (its entity table with every index and
// trigger the store gives it).
class RawEntityRows {
public:
    // `schemaOf`: the store file whose schema to copy; empty for the bare table.
    RawEntityRows(const QString& path, const QString& schemaOf)
        : m_db(path)
    {
        if (schemaOf.isEmpty()) {
            m_db.exec(R"(CREATE TABLE "MemoryEntity" (pk INTEGER PRIMARY KEY, "id" TEXT, "typeName" TEXT,
                "attributesJSON" BLOB, "labels" TEXT, "createdAt" TEXT, "updatedAt" TEXT, "createdByAgent" TEXT,
                "lastUpdatedByAgent" TEXT, "creationTxnId" TEXT, "lastUpdateTxnId" TEXT, "deletedAt" TEXT,
                "deletedByAgent" TEXT, "deletionTxnId" TEXT, "bodyPath" TEXT))");
        } else {
            m_db.copySchemaOf(schemaOf);
        }
        m_begin = m_db.prepare("BEGIN");
        m_commit = m_db.prepare("COMMIT");
        m_insert = m_db.prepare(R"(INSERT INTO "MemoryEntity" ("id", "typeName", "attributesJSON", "labels",
            "createdAt", "updatedAt", "createdByAgent", "lastUpdatedByAgent", "creationTxnId", "lastUpdateTxnId")
            VALUES (?,?,?,?,?,?,?,?,?,?))");
    }

    void write(int rows, int rowsPerCommit)
    {
        static const QByteArray type("agent"), labels("[]"), agent("bench/agent");
        for (int i = 0; i < rows; ++i) {
            if (i % rowsPerCommit == 0)
                stepDone(m_begin);
            const QByteArray id = newMemoryId().toLatin1();
            const QByteArray attributes = R"({"agent_id":"raw-)" + QByteArray::number(m_next++) + R"("})";
            const QByteArray now = isoDateTimeText(QDateTime::currentDateTimeUtc()).toLatin1();
            bindText(m_insert, 1, id);
            bindText(m_insert, 2, type);
            bindBlob(m_insert, 3, attributes);
            bindText(m_insert, 4, labels);
            bindText(m_insert, 5, now);
            bindText(m_insert, 6, now);
            bindText(m_insert, 7, agent);
            bindText(m_insert, 8, agent);
            bindText(m_insert, 9, id);
            bindText(m_insert, 10, id);
            stepDone(m_insert);
            if (i % rowsPerCommit == rowsPerCommit - 1 || i == rows - 1)
                stepDone(m_commit);
        }
    }

    sqlite3* handle() const { return m_db.handle(); }

private:
    RawSqlite m_db;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    int m_next = 0;
};

// The rows the path stores, and nothing else: each entity's uniqueness
// lookup, its row, its value-index row and its transaction record, written
// through the store's own statement layer on a store's connection, one
// transaction per `rowsPerCommit` rows. The path's speed over this one's is
// what the service adds to SQLite's work.
class BareStoreRows {
public:
    explicit BareStoreRows(const QSqlDatabase& database) : m_statements(SqliteStatementCache::of(database)) {}

    void write(int rows, int rowsPerCommit)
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
        for (int i = 0; i < rows; ++i) {
            if (i % rowsPerCommit == 0)
                run(begin);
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
            if (i % rowsPerCommit == rowsPerCommit - 1 || i == rows - 1)
                run(commit);
        }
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
constexpr int kBatchSize = 100;

// The path against SQLite alone, each side writing `rowsPerCommit` entities a
// transaction: speed_vs_raw_row (one bare row a write), speed_vs_indexed_row
// (the row with the store's schema: what the schema costs) and
// speed_vs_own_rows (every row the path stores: what the service costs).
void compareWithSqlite(benchmark::State& state, int rowsPerCommit, const std::function<void(Graph&)>& writePath)
{
    Graph graph, bare;
    RawEntityRows raw(graph.folder.filePath(QStringLiteral("raw.sqlite")), {});
    RawEntityRows indexed(graph.folder.filePath(QStringLiteral("indexed.sqlite")),
                          graph.folder.filePath(QStringLiteral("default.store")));
    BareStoreRows ownRows(bare.store->database());
    const int rows = kWritesPerRound;
    // Pages each side writes to its WAL file: what the B-trees a write
    // touches cost the disk.
    sqlite3* const pathConnection = sqliteHandle(graph.store->database());
    sqlite3* const ownConnection = sqliteHandle(bare.store->database());
    std::map<std::string, double> walPages;
    const auto counted = [&](const char* name, sqlite3* connection, std::function<void()> write) {
        return Side{name, [&walPages, name, connection, write = std::move(write)] {
                        pagesWrittenSince(connection);
                        write();
                        walPages[name] += pagesWrittenSince(connection);
                    }};
    };
    const auto sides = runSideRounds(kRounds, {
        counted("path", pathConnection, [&] { writePath(graph); }),
        counted("raw_row", raw.handle(), [&] { raw.write(rows, rowsPerCommit); }),
        counted("indexed_row", indexed.handle(), [&] { indexed.write(rows, rowsPerCommit); }),
        counted("own_rows", ownConnection, [&] { ownRows.write(rows, rowsPerCommit); }),
    });
    reportSideSpeeds(state, sides, rows);
    for (const auto& [name, pages] : walPages)
        state.counters[name + "_wal_pages_per_write"] = pages / (double(kRounds) * rows);
}

void BM_SingleWriteVsRawCommit(benchmark::State& state)
{
    int next = 0;
    for (auto _ : state) {
        compareWithSqlite(state, 1, [&](Graph& graph) {
            for (int i = 0; i < kWritesPerRound; ++i)
                graph.service->registerEntity(QStringLiteral("agent"),
                                              {{QStringLiteral("agent_id"), QStringLiteral("agent-%1").arg(next++)}},
                                              {}, std::nullopt, kContext);
        });
    }
}
BENCHMARK(BM_SingleWriteVsRawCommit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BatchOf100VsRawTransaction(benchmark::State& state)
{
    int next = 0;
    for (auto _ : state) {
        compareWithSqlite(state, kBatchSize, [&](Graph& graph) {
            for (int batch = 0; batch < kWritesPerRound / kBatchSize; ++batch) {
                QList<EntityDraft> drafts;
                for (int i = 0; i < kBatchSize; ++i)
                    drafts.append({QStringLiteral("agent"),
                                   {{QStringLiteral("agent_id"), QStringLiteral("agent-%1").arg(next++)}},
                                   {},
                                   std::nullopt});
                const auto r = graph.service->registerEntities(drafts, kContext);
                if (!r.isOk())
                    qFatal("bench: a batch was rejected: %s", qPrintable(r.rejection.errors.value(0).message));
            }
        });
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
