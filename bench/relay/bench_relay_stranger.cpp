// What peers that never sign in cost the app, over the real relay on the
// loopback: 1 or 4 of them (each from its own address, on its own thread)
// stop reading and send `connection.ping` requests (flood 0) or WebSocket
// pings (flood 1) as fast as their sockets take them, reconnecting as soon
// as they are cut off, for 5 s. Counted: the GUI
// thread's longest stall (the goal: none over 100 ms, `longest_stall_ms`),
// how much the process grew (`rss_growth_mb`), the relay's log lines as the
// app writes them, debug off (`log_lines`), and the connections the flood
// opened (`connections`). BM_StalledHandshakes: peers from 1, 16 or 1,000 addresses
// open TCP connections as fast as the relay takes them (300 at a time) and
// never finish the WebSocket upgrade, silent (dribble 0) or sending a byte a
// second (dribble 1), for 5 s: the same stall and growth, and the most file
// sockets the relay held for them (`relay_handles`).
#include "support/QtBenchmarkMain.h"
#include "HandshakeStaller.h"
#include "support/ProcessMemory.h"
#include "support/StallProbe.h"
#include "PingFlooder.h"
#include "RelayRig.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace velmo;
using namespace velmo::test;

namespace {

std::atomic<int> relayLines{0};

void countRelayLines(QtMsgType, const QMessageLogContext& context, const QString&)
{
    if (context.category && QByteArray(context.category).endsWith(".relay"))
        ++relayLines;
}

// The GUI thread's longest pause over `ms`, in ms, calling `sample` every 100 ms.
double longestStall(int ms, const std::function<void()>& sample)
{
    QTimer sampler;
    sampler.setInterval(100);
    QObject::connect(&sampler, &QTimer::timeout, sample);
    StallProbe probe;
    sampler.start();
    while (probe.elapsedMs() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return probe.longestMs();
}

double floodStall(int peers, Flood flood, benchmark::State& state)
{
    RelayRig rig;
    const qint64 rssBefore = processMemory(::getpid()).rss;
    static const char* const addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<std::unique_ptr<PingFlooder>> flooders;
    for (int i = 0; i < peers; ++i) {
        flooders.push_back(std::make_unique<PingFlooder>(rig.server.port(), addresses[i], 4, 4096, flood));
        flooders.back()->start();
    }
    qint64 peakRss = rssBefore;
    const double longest = longestStall(5000, [&] { peakRss = std::max(peakRss, processMemory(::getpid()).rss); });
    int connections = 0;
    for (auto& flooder : flooders) {
        flooder->stop();
        connections += flooder->connections();
    }
    state.counters["rss_growth_mb"] = double(peakRss - rssBefore) / 1e6;
    state.counters["connections"] = connections;
    return longest;
}

void BM_StrangerFlood(benchmark::State& state)
{
    for (auto _ : state) {
        const int linesBefore = relayLines;
        state.counters["longest_stall_ms"] = floodStall(int(state.range(0)), state.range(1) ? Flood::controlPings : Flood::textPings, state);
        state.counters["log_lines"] = relayLines - linesBefore; // with those the relay writes as it stops
    }
}

BENCHMARK(BM_StrangerFlood)
    ->ArgNames({"peers", "flood"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);


void BM_StalledHandshakes(benchmark::State& state)
{
    for (auto _ : state) {
        const int linesBefore = relayLines;
        RelayRig rig;
        QList<QByteArray> from;
        for (int i = 0; i < state.range(0); ++i)
            from << QByteArray("127.0.") + QByteArray::number(1 + i / 250) + '.' + QByteArray::number(i % 250 + 1);
        const qint64 rssBefore = processMemory(::getpid()).rss;
        HandshakeStaller stallers(rig.server.port(), from, state.range(1) != 0);
        qint64 peakRss = rssBefore;
        int peakHandles = 0;
        stallers.start();
        state.counters["longest_stall_ms"] = longestStall(5000, [&] {
            peakRss = std::max(peakRss, processMemory(::getpid()).rss);
            peakHandles = std::max(peakHandles, socketsAt(rig.server.port()));
        });
        stallers.stop();
        state.counters["rss_growth_mb"] = double(peakRss - rssBefore) / 1e6;
        state.counters["relay_handles"] = peakHandles;
        state.counters["connections"] = stallers.attempts();
        state.counters["log_lines"] = relayLines - linesBefore;
    }
}

BENCHMARK(BM_StalledHandshakes)
    ->ArgNames({"addresses", "dribble"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countRelayLines);
    return runBenchmarksInApp(argc, argv, QStringLiteral("org.velmo.Velmo.*.debug=false"));
}
