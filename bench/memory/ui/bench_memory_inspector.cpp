// Each inspector tab's refresh (store read, filter, row diff), and the first
// showing of the entity and relation lists in a new panel, against a bare
// read of the rows and columns it shows (for the entity, relation and
// transaction lists, SQLite's own interface on a connection of its own), on a store of 10,000
// entities, 20,000 relations and 5,000 write transactions. A refresh reads on a worker and
// publishes its rows on the GUI thread: its time runs until the rows are
// shown, and `gui_longest_stall_us` is the longest the GUI thread was held
// at once meanwhile (the refresh call, or one turn of its event loop).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "support/RawSqlite.h"
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryTransactionsTab.h"
#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/MemoryInspectorPanel.h"
#include "persistence/ObjectStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace velmo;
using Tab = MemoryInspectorViewModel::Tab;

namespace {

const MemoryWriteContext kContext{QStringLiteral("bench/agent"), QStringLiteral("thread")};
constexpr int kRounds = 15;

struct Store {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<MemoryService> service;

    Store()
    {
        store = std::move(ObjectStore::open(folder.filePath(QStringLiteral("default.store")), memoryModelSchemas()).value());
        service = std::make_unique<MemoryService>(store->mainContext());
        service->bootstrap();
        fill();
    }

    void fill()
    {
        static const char* const types[] = {"document", "agent", "routine"};
        MemoryStoreBatch batch;
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        QStringList ids;
        for (int i = 0; i < 10000; ++i) {
            ids.append(newMemoryId());
            batch.entities.append(MemoryEntity::create(
                ids.last(), QString::fromLatin1(types[i % 3]),
                QStringLiteral(R"({"title":"t%1","agent_id":"a%1"})").arg(i).toUtf8(), {QStringLiteral("bench")},
                kContext.agentId, QStringLiteral("T"), std::nullopt, start.addMSecs(i)));
        }
        for (int i = 0; i < 20000; ++i)
            batch.relations.append(MemoryRelation::create(newMemoryId(), QStringLiteral("references"), ids[(i * 7) % 10000],
                                                          ids[(i * 13 + 1) % 10000], std::nullopt, "{}",
                                                          kContext.agentId, QStringLiteral("T"), start.addMSecs(i)));
        for (int i = 0; i < 5000; ++i)
            batch.transactions.append(MemoryWriteTransaction::create(
                newMemoryId(), start.addMSecs(i), kContext.agentId, kContext.executionId,
                QStringLiteral("register_entity"), R"({"type_name":"document"})", QStringLiteral("ok"), std::nullopt,
                {ids[i]}, {}, std::nullopt));
        service->graphStore().save(batch);
    }
};

Store& sharedStore()
{
    static Store store;
    return store;
}

// A connection of the bare reads' own to the store's file, as the tabs' reader has one.
RawSqlite& bareConnection()
{
    static RawSqlite db(sharedStore().folder.filePath(QStringLiteral("default.store")));
    return db;
}

QString textColumn(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

QByteArray bytesColumn(sqlite3_stmt* statement, int column)
{
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                      sqlite3_column_bytes(statement, column));
}

// The bare read of what the Entities tab lists with its default filters: the
// live entities, newest update first, with what its columns show (id, type,
// the attributes its title comes from, labels), as the Qt values a view takes.
struct EntityRow {
    QString id, typeName;
    QByteArray attributesJSON, labelsJSON;
};

void bareEntityRows()
{
    static sqlite3_stmt* const statement = bareConnection().prepare(
        R"(SELECT "id", "typeName", "attributesJSON", "labels" FROM "MemoryEntity" WHERE "deletedAt" IS NULL
           ORDER BY "updatedAt" DESC, rowid DESC)");
    QList<EntityRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.append({textColumn(statement, 0), textColumn(statement, 1), bytesColumn(statement, 2),
                     bytesColumn(statement, 3)});
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(rows);
}

// The bare read of what the Relations tab lists with its default filters: the
// live relations, newest first, with what its columns show (type, weight and
// the types of both ends, found or not) and the ends' ids its search reads.
// The ends' types come from one read of every entity's type and a hash join,
// which takes less time than SQLite joining both ends row by row.
struct RelationRow {
    QString id, typeName, sourceId, targetId;
    std::optional<double> weight;
    std::optional<QString> sourceType, targetType;
};

void bareRelationRows()
{
    static sqlite3_stmt* const relations = bareConnection().prepare(
        R"(SELECT "id", "typeName", "sourceId", "targetId", "weight" FROM "MemoryRelation"
           WHERE "deletedAt" IS NULL ORDER BY "createdAt" DESC, rowid DESC)");
    static sqlite3_stmt* const types = bareConnection().prepare(R"(SELECT "id", "typeName" FROM "MemoryEntity")");
    QHash<QString, QString> typeOf;
    while (sqlite3_step(types) == SQLITE_ROW)
        typeOf.insert(textColumn(types, 0), textColumn(types, 1));
    sqlite3_reset(types);
    const auto typeOfEnd = [&](const QString& id) {
        const auto found = typeOf.constFind(id);
        return found == typeOf.cend() ? std::nullopt : std::optional(*found);
    };
    QList<RelationRow> rows;
    while (sqlite3_step(relations) == SQLITE_ROW) {
        RelationRow row{textColumn(relations, 0), textColumn(relations, 1), textColumn(relations, 2),
                        textColumn(relations, 3),
                        sqlite3_column_type(relations, 4) == SQLITE_NULL ? std::nullopt
                                                                         : std::optional(sqlite3_column_double(relations, 4)),
                        {}, {}};
        row.sourceType = typeOfEnd(row.sourceId);
        row.targetType = typeOfEnd(row.targetId);
        rows.append(std::move(row));
    }
    sqlite3_reset(relations);
    benchmark::DoNotOptimize(rows);
}

// The bare read of what the Transactions tab lists with its default filters:
// the newest 1,000 transactions with what their rows show (operation,
// outcome, time, agent and the affected ids they count), and the count of
// the whole log for the footer.
struct TransactionRow {
    QString id, operation, outcome, timestamp, agentId;
    QByteArray entityIdsJSON, relationIdsJSON;
};

void bareTransactionRows()
{
    static sqlite3_stmt* const newest = bareConnection().prepare(
        QByteArray(R"(SELECT "id", "operation", "validationOutcome", "timestamp", "agentId", "affectedEntityIds",
           "affectedRelationIds" FROM "MemoryWriteTransaction" ORDER BY "timestamp" DESC, rowid DESC LIMIT )")
        + QByteArray::number(MemoryTransactionsTab::kListCap));
    static sqlite3_stmt* const count = bareConnection().prepare(R"(SELECT COUNT(*) FROM "MemoryWriteTransaction")");
    QList<TransactionRow> rows;
    while (sqlite3_step(newest) == SQLITE_ROW)
        rows.append({textColumn(newest, 0), textColumn(newest, 1), textColumn(newest, 2), textColumn(newest, 3),
                     textColumn(newest, 4), bytesColumn(newest, 5), bytesColumn(newest, 6)});
    sqlite3_reset(newest);
    qint64 total = 0;
    if (sqlite3_step(count) == SQLITE_ROW)
        total = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(total);
}

// Starts a refresh and turns the event loop until `done`, keeping the longest
// single stretch the GUI thread spent in the refresh call or in one turn.
void runUntilShown(const std::function<void()>& start, const std::function<bool()>& done, qint64& longestStallNs)
{
    QElapsedTimer step;
    step.start();
    start();
    longestStallNs = std::max(longestStallNs, step.nsecsElapsed());
    while (!done()) {
        step.start();
        QCoreApplication::processEvents();
        longestStallNs = std::max(longestStallNs, step.nsecsElapsed());
        QThread::usleep(200); // leaves the cores to the worker instead of spinning
    }
}

// One tab's read, filter and row diff, as a refresh of the shown tab runs it.
void refreshTab(benchmark::State& state, Tab tab, const std::function<void()>& bareRead)
{
    Store& store = sharedStore();
    MemoryInspectorPanel panel;
    panel.setService(store.service.get());
    panel.viewModel()->setSelectedTab(tab);
    const std::function<void()> reloads[] = {[&] { panel.entitiesTab()->reload(); },
                                             [&] { panel.relationsTab()->reload(); },
                                             [&] { panel.transactionsTab()->reload(); },
                                             [&] { panel.ontologyTab()->load(); }};
    qint64 firstReads = 0;
    runUntilShown([] {}, [&] { return !panel.busy(); }, firstReads);
    qint64 longestStallNs = 0;
    for (auto _ : state) {
        const auto result = runRatioRounds(
            kRounds, [&] { runUntilShown(reloads[int(tab)], [&] { return !panel.busy(); }, longestStallNs); }, bareRead);
        reportTime(state, result);
    }
    state.counters["gui_longest_stall_us"] = double(longestStallNs) / 1000.0;
}

// A tab's first showing in a new panel: the read, the rows built and the
// whole list published into the empty model, against the same bare read.
void openTab(benchmark::State& state, Tab tab, const std::function<void()>& bareRead)
{
    Store& store = sharedStore();
    qint64 longestStallNs = 0;
    for (auto _ : state) {
        const auto result = runRatioRounds(
            kRounds,
            [&] {
                MemoryInspectorPanel panel;
                panel.viewModel()->setSelectedTab(tab);
                runUntilShown([&] { panel.setService(store.service.get()); }, [&] { return !panel.busy(); },
                              longestStallNs);
            },
            bareRead);
        reportTime(state, result);
    }
    state.counters["gui_longest_stall_us"] = double(longestStallNs) / 1000.0;
}

void BM_EntitiesTabFirstOpen(benchmark::State& state)
{
    openTab(state, Tab::entities, bareEntityRows);
}
BENCHMARK(BM_EntitiesTabFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RelationsTabFirstOpen(benchmark::State& state)
{
    openTab(state, Tab::relations, bareRelationRows);
}
BENCHMARK(BM_RelationsTabFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// The shared type colours, read again once per refresh for every tab and the graph.
void BM_TypeColoursReload(benchmark::State& state)
{
    Store& store = sharedStore();
    MemoryTypeColors colors;
    colors.setService(store.service.get(), std::make_shared<MemoryStoreReader>(*store.service));
    qint64 longestStallNs = 0;
    runUntilShown([] {}, [&] { return !colors.busy(); }, longestStallNs);
    longestStallNs = 0;
    for (auto _ : state) {
        const auto result = runRatioRounds(
            kRounds, [&] { runUntilShown([&] { colors.reload(); }, [&] { return !colors.busy(); }, longestStallNs); },
            [&] { benchmark::DoNotOptimize(store.service->paletteAssignments(12)); });
        reportTime(state, result);
    }
    state.counters["gui_longest_stall_us"] = double(longestStallNs) / 1000.0;
}
BENCHMARK(BM_TypeColoursReload)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EntitiesTabRefresh(benchmark::State& state)
{
    refreshTab(state, Tab::entities, bareEntityRows);
}
BENCHMARK(BM_EntitiesTabRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RelationsTabRefresh(benchmark::State& state)
{
    refreshTab(state, Tab::relations, bareRelationRows);
}
BENCHMARK(BM_RelationsTabRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TransactionsTabRefresh(benchmark::State& state)
{
    refreshTab(state, Tab::transactions, bareTransactionRows);
}
BENCHMARK(BM_TransactionsTabRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OntologyTabRefresh(benchmark::State& state)
{
    refreshTab(state, Tab::ontology, [] {
        benchmark::DoNotOptimize(sharedStore().service->ontologyLayers());
        benchmark::DoNotOptimize(sharedStore().service->mergeResult());
    });
}
BENCHMARK(BM_OntologyTabRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
