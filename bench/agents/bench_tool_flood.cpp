// The GUI thread's longest stall while a turn's tool floods its output, over
// the real session manager with a stand-in tool on PATH: 5,000 error lines,
// one 20 MB error line and 20,000 one-line answers from `claude`, and 5,000
// error events from `codex`. Its baseline is a bare QProcess reading the same
// bytes on the same event loop and dropping them: what reading them costs.
// The goal is no stall over 100 ms (`longest_stall_ms`).
#include "support/QtBenchmarkMain.h"
#include "SessionFixture.h"
#include "support/AwaitInto.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace velmo;

namespace {

QByteArray lines(int count, const std::function<QByteArray(int)>& line)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += line(i);
    return bytes;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray floodOf(int which)
{
    const QByteArray claudeEnd = json(resultEvent("after"));
    const QByteArray codexEnd = R"({"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1}})" "\n";
    switch (which) {
    case 0: return lines(5000, [](int i) { return "Error: step " + QByteArray::number(i) + " failed\n"; }) + claudeEnd;
    case 1: return "Error: " + QByteArray(20 * 1024 * 1024, 'e') + "\n" + claudeEnd;
    case 2: return lines(20000, [](int i) { return json(assistantText(QString("line %1").arg(i))); }) + claudeEnd;
    default:
        return lines(5000, [](int i) { return json({{"type", "error"}, {"message", QString("boom %1").arg(i)}}); })
            + codexEnd;
    }
}

// Runs `work` until `done`, ticking the event loop's clock: the longest gap
// between two turns of the loop, in milliseconds.
double longestStall(const std::function<void()>& work, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    work();
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return double(longest) / 1e6;
}

double sessionStall(int which)
{
    SessionFixture f;
    QFile raw(f.tools.filePath("output.raw"));
    raw.open(QIODevice::WriteOnly);
    raw.write(floodOf(which));
    raw.close();
    const bool codex = which == 3;
    QJsonObject rule{{"contains", "go"}};
    if (codex)
        rule["rawFile"] = raw.fileName();
    else
        rule["events"] = QJsonArray{QJsonObject{{"rawFile", raw.fileName()}}};
    f.installFakeCodex();
    f.environment.setProvider(codex ? AIProvider::codex : AIProvider::claude);
    f.useRules({rule});
    f.load();
    QCoro::waitFor(f.manager->createStandbySession(*f.manager->agent("sales/hana"), true, true));
    RoutineExecution* thread = f.manager->activeExecution();
    std::optional<std::optional<TurnFailure>> sent;
    return longestStall([&] { awaitInto(f.manager->sendTurn(thread, ThreadTurn::userText("go")), &sent); },
                        [&] { return sent.has_value() && !thread->isProcessing() && !thread->isBooting(); });
}

double readingStall(int which)
{
    QTemporaryDir dir;
    QFile raw(dir.filePath("output.raw"));
    raw.open(QIODevice::WriteOnly);
    raw.write(floodOf(which));
    raw.close();
    QProcess cat;
    QObject::connect(&cat, &QProcess::readyReadStandardOutput, [&] { benchmark::DoNotOptimize(cat.readAllStandardOutput()); });
    bool finished = false;
    QObject::connect(&cat, &QProcess::finished, [&] { finished = true; });
    return longestStall([&] { cat.start("cat", {raw.fileName()}); }, [&] { return finished; });
}

void BM_FloodStall(benchmark::State& state)
{
    const int which = int(state.range(0));
    for (auto _ : state) {
        state.counters["longest_stall_ms"] = sessionStall(which);
        state.counters["baseline_longest_stall_ms"] = readingStall(which);
    }
}

BENCHMARK(BM_FloodStall)->ArgName("flood")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // 0: 5,000 claude error lines; 1: a 20 MB error line; 2: 20,000 answers; 3: 5,000 codex error events.
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
