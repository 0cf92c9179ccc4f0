// Each inspector tab's refresh (store read, filter, row diff) against the bare
// memory service read it wraps, on a store of 10,000 entities, 20,000
// relations and 5,000 write transactions. A refresh reads on a worker and
// publishes its rows on the GUI thread: its time runs until the rows are
// shown, and `gui_longest_stall_us` is the longest the GUI thread was held
// at once meanwhile (the refresh call, or one turn of its event loop).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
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
    refreshTab(state, Tab::entities, [] { benchmark::DoNotOptimize(sharedStore().service->fetchEntities(true)); });
}
BENCHMARK(BM_EntitiesTabRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RelationsTabRefresh(benchmark::State& state)
{
    refreshTab(state, Tab::relations, [] { benchmark::DoNotOptimize(sharedStore().service->fetchRelations(false)); });
}
BENCHMARK(BM_RelationsTabRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TransactionsTabRefresh(benchmark::State& state)
{
    // The bare read of what the tab shows: the newest rows of the list and the count of the rest.
    refreshTab(state, Tab::transactions, [] {
        const MemoryService& service = *sharedStore().service;
        benchmark::DoNotOptimize(service.fetchTransactions(MemoryTransactionsTab::kListCap));
        benchmark::DoNotOptimize(service.transactionCount());
    });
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
