// Highlighting 100 and 2,000 lines of TypeScript through the service (request
// to spans, off the calling thread and back), with the Node worker and with
// the script engine, each against highlight.js in a bare Node process on the
// same text, both warmed alike. The counter "x_node" is the ratio; the goal
// with the worker is 2 or less.
#include "support/QtBenchmarkMain.h"
#include "rendering/highlight/SyntaxHighlighterService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTemporaryFile>

#include <memory>

using namespace velmo;

namespace {

// As many warm-up runs as node-baseline.js makes before its clock.
constexpr int kWarmRuns = 5;

QString typeScript(int lines)
{
    const QStringList pattern{
        QStringLiteral("export function step%1(input: number[]): number {"),
        QStringLiteral("  const total = input.reduce((a, b) => a + b, 0); // sum of %1"),
        QStringLiteral("  return total > %1 ? total / 2 : `${total}`.length;"),
        QStringLiteral("} // %1"),
    };
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << pattern[i % pattern.size()].arg(i);
    return text.join(QLatin1Char('\n'));
}

HighlighterSetup benchSetup()
{
    if (qEnvironmentVariableIsEmpty("VELMO_RESOURCE_DIR"))
        qputenv("VELMO_RESOURCE_DIR", VELMO_BENCH_RESOURCE_DIR);
    return HighlighterSetup::installed();
}

// Mean nanoseconds of highlight.js itself in Node for `lines` lines, measured once.
double nodeBaselineNs(int lines)
{
    static QHash<int, double> measured;
    if (measured.contains(lines))
        return measured.value(lines);
    QTemporaryFile file;
    if (!file.open())
        qFatal("cannot write the benchmark's code file");
    file.write(typeScript(lines).toUtf8());
    file.flush();
    QProcess node;
    const int repeats = lines >= 1000 ? 20 : 200;
    node.start(QStringLiteral("node"), {QStringLiteral(VELMO_BENCH_SOURCE_DIR "/bench/rendering/highlight/node-baseline.js"),
                                        QStringLiteral(VELMO_BENCH_SOURCE_DIR "/resources/highlighter"), file.fileName(),
                                        QStringLiteral("typescript"), QString::number(repeats)});
    if (!node.waitForFinished(300000) || node.exitCode() != 0)
        qFatal("the Node baseline failed: %s", node.readAllStandardError().constData());
    const double ns = node.readAllStandardOutput().toDouble();
    measured.insert(lines, ns);
    return ns;
}

void throughService(benchmark::State& state, bool withNode)
{
    const int lines = int(state.range(0));
    const HighlighterSetup setup = withNode ? benchSetup() : benchSetup().withoutNode();
    SyntaxHighlighterService service(setup);
    const QString code = typeScript(lines);
    // Warmed as the Node baseline is: five highlightings of the measured size
    // before the clock starts, each a new text so the cache answers none.
    int run = 0;
    for (int warm = 0; warm < kWarmRuns; ++warm) {
        const QString text = code + QStringLiteral("\n// warm %1").arg(warm);
        if (!QCoro::waitFor(service.highlight(text, QStringLiteral("typescript"))).isHighlighted) {
            state.SkipWithError("the engine did not start");
            return;
        }
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (auto _ : state) {
        // A new text each time: the cache would answer a repeat without highlighting.
        const QString text = code + QStringLiteral("\n// run %1").arg(run++);
        const HighlightedCode result = QCoro::waitFor(service.highlight(text, QStringLiteral("typescript")));
        if (!result.isHighlighted)
            state.SkipWithError("plain text came back");
        benchmark::DoNotOptimize(result);
    }
    const double ourNs = double(elapsed.nsecsElapsed()) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double nodeNs = nodeBaselineNs(lines);
    state.counters["node_ms"] = nodeNs / 1e6;
    state.counters["x_node"] = ourNs / nodeNs;
}

void nodeWorker(benchmark::State& state)
{
    throughService(state, true);
}

void scriptEngine(benchmark::State& state)
{
    throughService(state, false);
}

} // namespace

BENCHMARK(nodeWorker)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scriptEngine)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scriptEngine)->Arg(2000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("qt.qml.compiler.warning=false"));
}
