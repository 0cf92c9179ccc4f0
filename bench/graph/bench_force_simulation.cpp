// Ticks per second of the knowledge graph layout on seeded graphs with 1.5
// links per node, after 5 warm-up ticks, on one and two threads (the d3 side
// runs from run.sh).
#include "memory/ui/graph/ForceSimulation.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace velmo;

static void BM_ForceTick(benchmark::State& state)
{
    const int n = int(state.range(0));
    // The same generator and draws as d3-ticks.mjs, so both run one graph.
    uint64_t seed = 42;
    const auto pick = [&] {
        seed = (1664525u * seed + 1013904223u) % 4294967296u;
        return int(double(seed) / 4294967296.0 * n);
    };
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < n * 3 / 2; ++i) {
        const int source = pick();
        links.push_back({source, pick()});
    }
    ForceSimulation sim;
    sim.setThreadCount(int(state.range(1)));
    sim.resize(n);
    sim.setLinks(links);
    for (int i = 0; i < 5; ++i)
        sim.tick();
    for (auto _ : state) {
        sim.tick();
        if (sim.isCooled())
            sim.setAlpha(1.0);
    }
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: nodes, threads.
BENCHMARK(BM_ForceTick)
    ->ArgsProduct({{1000, 5000, 20000}, {1, 2}})
    ->ArgNames({"nodes", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
