// The knowledge graph layout against d3-force on the same work: seeded graphs
// with 1.5 links per node, started on the spiral where the panel and d3 both
// place a node that has no position yet, 5 warm-up ticks, then 300
// timed ticks, on one and two threads. The two sides alternate, round after
// round (d3 in a Node process of its own, timing itself), and the median of
// the per-round ratios is reported with the machine's load.
#include "memory/ui/graph/ForceSimulation.h"
#include "support/BenchmarkRun.h"
#include "support/MachineLoad.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace velmo;

namespace {

constexpr int kWarmUpTicks = 5;
constexpr int kTimedTicks = 300;
// d3 takes minutes for 300 ticks of the largest graph: fewer rounds there.
int roundsFor(int nodes) { return nodes >= 20000 ? 3 : 5; }

QString sourceDir()
{
    const QByteArray set = qgetenv("VELMO_SOURCE_DIR");
    return set.isEmpty() ? QStringLiteral(VELMO_BENCH_SOURCE_DIR) : QString::fromLocal8Bit(set);
}

// Seconds of d3's timed ticks on an n-node graph; negative without Node or d3-force.
double d3Seconds(int n)
{
    QProcess node;
    node.start(QStringLiteral("node"), {sourceDir() + QStringLiteral("/bench/graph/d3-ticks.mjs"),
                                        sourceDir() + QStringLiteral("/tests/tools/node_modules"), QString::number(n)});
    if (!node.waitForFinished(600000) || node.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = node.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// Seconds of the layout's timed ticks on a fresh simulation of the same graph.
double layoutSeconds(int n, int threads)
{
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
    sim.setThreadCount(threads);
    sim.resize(n);
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = ForceSimulation::startPosition(i);
        sim.setPosition(i, x, y);
    }
    sim.setLinks(links);
    for (int i = 0; i < kWarmUpTicks; ++i)
        sim.tick();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kTimedTicks; ++i)
        sim.tick();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ForceTicksVsD3(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int threads = int(state.range(1));
    for (auto _ : state) {
        std::vector<double> speedups, ours, theirs;
        for (int round = 0; round < roundsFor(n); ++round) {
            double layout = 0, d3 = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (round % 2 == 0))
                    layout = layoutSeconds(n, threads);
                else
                    d3 = d3Seconds(n);
            }
            ours.push_back(layout);
            if (d3 > 0) {
                theirs.push_back(d3);
                speedups.push_back(d3 / layout);
            }
        }
        state.counters["ticks/s"] = kTimedTicks / median(ours);
        if (!speedups.empty()) {
            state.counters["d3_ticks/s"] = kTimedTicks / median(theirs);
            state.counters["speed_vs_d3"] = median(speedups);
        }
        reportMachineLoad(state);
    }
}
// Arguments: nodes, threads.
BENCHMARK(BM_ForceTicksVsD3)
    ->ArgsProduct({{1000, 5000, 20000}, {1, 2}})
    ->ArgNames({"nodes", "threads"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    addMachineLoadContext();
    benchmark::Initialize(&argc, argv);
    const int status = runRegisteredBenchmarks();
    benchmark::Shutdown();
    return status;
}
