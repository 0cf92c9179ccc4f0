// Round trips through the bridge from a Node ws client (get_status, answered
// without a browser, and a memory get_entity against a real memory service),
// each compared with the same client against a bare ws echo server in
// alternating batches.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "core/AppLogging.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeServer.h"
#include "bridge/memory/MemoryCommandExecutor.h"
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ObjectStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace velmo;

namespace {

constexpr int kBatch = 200;

QString sourceDir()
{
    const QByteArray set = qgetenv("VELMO_SOURCE_DIR");
    return set.isEmpty() ? QStringLiteral(VELMO_BENCH_SOURCE_DIR) : QString::fromLocal8Bit(set);
}

QString benchScript(const QString& name)
{
    return sourceDir() + QStringLiteral("/bench/bridge/") + name;
}

bool waitForLine(QProcess& process, QByteArray& line)
{
    if (process.state() == QProcess::Starting && !process.waitForStarted(5000))
        return false;
    // The bridge lives in this thread: keep its event loop turning while waiting.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    while (!process.canReadLine()) {
        if (process.state() != QProcess::Running)
            return false;
        loop.exec();
    }
    line = process.readLine().trimmed();
    return true;
}

void stopProcess(QProcess& process)
{
    process.closeWriteChannel();
    process.terminate();
    if (!process.waitForFinished(2000))
        process.kill();
    process.waitForFinished(1000);
}

// A Node ws client kept running for a whole benchmark.
class NodeClient {
public:
    bool start(const QString& url, const QByteArray& token, const QByteArray& frame)
    {
        m_process.start(QStringLiteral("node"), {benchScript(QStringLiteral("roundtrip-client.mjs")), url,
                                                 token.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(token),
                                                 QString::fromUtf8(frame)});
        QByteArray line;
        return waitForLine(m_process, line) && line == "ready";
    }

    // Nanoseconds for `count` sequential round trips; the bridge runs in
    // this process, so the event loop turns while the client works.
    double run(int count)
    {
        m_process.write(QByteArray::number(count) + '\n');
        QByteArray line;
        return waitForLine(m_process, line) ? line.toDouble() : -1;
    }

    ~NodeClient() { stopProcess(m_process); }

private:
    QProcess m_process;
};

struct EchoServer {
    QProcess process;
    quint16 port = 0;

    bool start()
    {
        process.start(QStringLiteral("node"), {benchScript(QStringLiteral("echo-server.mjs"))});
        QByteArray line;
        if (!waitForLine(process, line))
            return false;
        port = quint16(line.toUInt());
        return port != 0;
    }
    ~EchoServer() { stopProcess(process); }
};

// The app side: a bridge on a free port with the fallback router and a real
// memory service holding one entity.
struct AppBridge {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<MemoryService> memory;
    BrowserBridgeServer server;
    BridgeCommandRouter router{&server};
    QString entityId;
    QByteArray token;

    bool start()
    {
        auto opened = ObjectStore::open(folder.filePath(QStringLiteral("default.store")), memoryModelSchemas());
        if (!opened.ok())
            return false;
        store = std::move(opened.value());
        memory = std::make_unique<MemoryService>(store->mainContext());
        if (memory->bootstrap())
            return false;
        const auto written = memory->registerEntity(QStringLiteral("agent"),
                                                    {{QStringLiteral("agent_id"), QStringLiteral("bench/agent")}},
                                                    {}, std::nullopt, {QStringLiteral("bench"), QString()});
        entityId = written.id;
        router.setMemoryHandler([this](const MemoryCommand& command, const std::optional<QString>& agentId,
                                       const std::optional<QString>& threadId) {
            return executeMemoryCommand(command, agentId, threadId, memory.get());
        });
        server.setDelegate(&router);
        server.setListenPort(0);
        server.setTokenPath(folder.filePath(QStringLiteral("bridge-token")));
        server.start(false);
        QFile tokenFile(server.tokenPath());
        if (!server.isRunning() || !written.isOk() || !tokenFile.open(QIODevice::ReadOnly))
            return false;
        token = tokenFile.readAll();
        return true;
    }

    QString url() const { return QStringLiteral("ws://[::1]:%1").arg(server.port()); }
};

QByteArray statusFrame()
{
    return R"({"id":"x","agentId":"bench/agent","threadId":"t","command":{"command":"get_status"}})";
}

QByteArray getEntityFrame(const QString& id)
{
    return R"({"id":"x","agentId":"bench/agent","threadId":"t","command":{"command":"memory","params":{"op":"get_entity","params":{"id":")"
           + id.toUtf8() + R"("}}}})";
}

double cpuNanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// One app side for the whole run; each benchmark brings its own clients.
AppBridge& sharedApp()
{
    static AppBridge* app = [] {
        auto* created = new AppBridge;
        if (!created->start())
            qWarning("bench: the bridge did not start");
        return created;
    }();
    return *app;
}

constexpr int kRounds = 41;

// Batches of round trips through the bridge and through a bare ws echo
// server, alternating (so that load on a shared machine hits both alike):
// reports the median of the per-batch time ratios, each side's median time
// per round trip, and the CPU this process (and the bridge's thread alone)
// spent per bridge round trip.
void bridgeBenchmark(benchmark::State& state, bool memoryCommand)
{
    AppBridge& app = sharedApp();
    if (!app.server.isRunning()) {
        state.SkipWithError("bridge did not start");
        return;
    }
    const QByteArray frame = memoryCommand ? getEntityFrame(app.entityId) : statusFrame();
    EchoServer echo;
    NodeClient echoClient, bridgeClient;
    if (!echo.start() || !echoClient.start(QStringLiteral("ws://[::1]:%1").arg(echo.port), {}, frame)
        || !bridgeClient.start(app.url(), app.token, frame)) {
        state.SkipWithError("a node client did not connect");
        return;
    }
    for (auto _ : state) {
        echoClient.run(kBatch); // warm up
        bridgeClient.run(kBatch);
        std::vector<double> ratios, echoNs, bridgeNs;
        double bridgeCpu = 0, bridgeThreadCpu = 0;
        for (int round = 0; round < kRounds; ++round) {
            double e = 0, b = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (round % 2 == 0)) {
                    const double cpuBefore = cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
                    const double threadBefore = cpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
                    b = bridgeClient.run(kBatch);
                    bridgeCpu += cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
                    bridgeThreadCpu += cpuNanoseconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
                } else {
                    e = echoClient.run(kBatch);
                }
            }
            if (e <= 0 || b <= 0) {
                state.SkipWithError("a node client stopped");
                return;
            }
            ratios.push_back(b / e);
            echoNs.push_back(e / kBatch);
            bridgeNs.push_back(b / kBatch);
        }
        state.counters["ratio_to_echo"] = medianOf(ratios);
        state.counters["echo_us"] = medianOf(echoNs) / 1000.0;
        state.counters["bridge_us"] = medianOf(bridgeNs) / 1000.0;
        state.counters["app_cpu_us_per_request"] = bridgeCpu / 1000.0 / kRounds / kBatch;
        // The bridge's own thread: what a request costs the thread that answers it.
        state.counters["bridge_thread_cpu_us_per_request"] = bridgeThreadCpu / 1000.0 / kRounds / kBatch;
        reportMachineLoad(state);
    }
}

void BM_BridgeGetStatus(benchmark::State& state) { bridgeBenchmark(state, false); }
void BM_BridgeMemoryGetEntity(benchmark::State& state) { bridgeBenchmark(state, true); }

} // namespace

BENCHMARK(BM_BridgeGetStatus)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeMemoryGetEntity)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The app's own logging: its per-request lines are part of a round trip.
    configureAppLogging();
    return runQtBenchmarks(argc, argv);
}
