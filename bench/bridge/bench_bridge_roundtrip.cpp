// Round trips through the bridge from a Node ws client (get_status, answered
// without a browser, and a memory get_entity against a real memory service),
// each compared with the same client against a bare ws echo server.
#include "support/QtBenchmarkMain.h"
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

double processCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Runs batches of round trips; returns the mean nanoseconds of one. Also
// reports the CPU this process spent per round trip (the bridge, or for the
// echo only the harness that waits for the client).
double runBatches(benchmark::State& state, NodeClient& client)
{
    const double cpuBefore = processCpuNanoseconds();
    double total = 0;
    for (auto _ : state) {
        const double nanoseconds = client.run(kBatch);
        if (nanoseconds < 0) {
            state.SkipWithError("client stopped");
            return 0;
        }
        total += nanoseconds;
        state.SetIterationTime(nanoseconds / 1e9 / kBatch);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.iterations() > 0)
        state.counters["app_cpu_us_per_request"] =
            (processCpuNanoseconds() - cpuBefore) / 1000.0 / double(state.iterations()) / kBatch;
    return state.iterations() > 0 ? total / double(state.iterations()) / kBatch : 0;
}

// Nanoseconds per echo round trip, measured by BM_EchoRoundTrip (run first).
double g_echoNanoseconds = 0;

// One app side for the whole run; each benchmark brings its own client.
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

void bridgeBenchmark(benchmark::State& state, bool memoryCommand)
{
    AppBridge& app = sharedApp();
    if (!app.server.isRunning()) {
        state.SkipWithError("bridge did not start");
        return;
    }
    const QByteArray frame = memoryCommand ? getEntityFrame(app.entityId) : statusFrame();
    NodeClient client;
    if (!client.start(app.url(), app.token, frame)) {
        state.SkipWithError("node client did not connect");
        return;
    }
    client.run(kBatch); // warm up
    const double nanoseconds = runBatches(state, client);
    if (g_echoNanoseconds > 0)
        state.counters["ratio_to_echo"] = nanoseconds / g_echoNanoseconds;
}

void BM_EchoRoundTrip(benchmark::State& state)
{
    EchoServer echo;
    NodeClient client;
    if (!echo.start() || !client.start(QStringLiteral("ws://[::1]:%1").arg(echo.port), {}, statusFrame())) {
        state.SkipWithError("echo server did not start");
        return;
    }
    client.run(kBatch);
    g_echoNanoseconds = runBatches(state, client);
}

void BM_BridgeGetStatus(benchmark::State& state) { bridgeBenchmark(state, false); }
void BM_BridgeMemoryGetEntity(benchmark::State& state) { bridgeBenchmark(state, true); }

} // namespace

// Fixed iteration counts: each benchmark body runs once with one client.
BENCHMARK(BM_EchoRoundTrip)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeGetStatus)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeMemoryGetEntity)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Per-request log lines would be measured too.
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
