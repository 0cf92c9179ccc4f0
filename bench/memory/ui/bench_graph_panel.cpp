// The knowledge graph panel as a user meets it: its real view in a window on
// a private X server, over a store of 1,000, 10,000 and 50,000 entities with
// 1.5 relations each, from the show through the first seconds of the layout.
// `gui_longest_stall_ms` is the longest the GUI thread went without running
// its event loop (a 5 ms timer's longest gap past its interval; goal: under
// 100), `frame_p50_ms`, `frame_p99_ms` and `frame_max_ms` the render thread's frame intervals,
// and `frames` how many frames were drawn. The baseline is an empty window on
// the same display: what the display itself costs. It runs on a private
// display of its own.
#include "support/BenchmarkRun.h"
#include "support/MachineLoad.h"
#include "support/PrivateDisplay.h"
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "memory/ui/KnowledgeGraphPanel.h"
#include "persistence/ObjectStore.h"
#include "ui/theme/IconImageProvider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <mutex>
#include <vector>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;

namespace {

constexpr int kWatchedMs = 6000;
const MemoryWriteContext kContext{QStringLiteral("bench/agent"), QStringLiteral("thread")};

struct GraphStore {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<MemoryService> service;

    explicit GraphStore(int entities)
    {
        store = std::move(ObjectStore::open(folder.filePath(QStringLiteral("default.store")), memoryModelSchemas()).value());
        service = std::make_unique<MemoryService>(store->mainContext());
        service->bootstrap();
        static const char* const types[] = {"document", "agent", "routine"};
        MemoryStoreBatch batch;
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        QStringList ids;
        for (int i = 0; i < entities; ++i) {
            ids.append(newMemoryId());
            batch.entities.append(MemoryEntity::create(
                ids.last(), QString::fromLatin1(types[i % 3]),
                QStringLiteral(R"({"title":"Entity %1","agent_id":"a%1"})").arg(i).toUtf8(), {QStringLiteral("bench")},
                kContext.agentId, QStringLiteral("T"), std::nullopt, start.addMSecs(i)));
        }
        for (int i = 0; i < entities * 3 / 2; ++i)
            batch.relations.append(MemoryRelation::create(newMemoryId(), QStringLiteral("references"),
                                                          ids[(i * 7) % entities], ids[(i * 13 + 1) % entities],
                                                          std::nullopt, "{}", kContext.agentId, QStringLiteral("T"),
                                                          start.addMSecs(i)));
        service->graphStore().save(batch);
    }
};

struct Watched {
    double longestStallMs = 0;
    std::vector<double> frameGapsMs;
};

// Shows `view` and watches the GUI thread and the frames for kWatchedMs.
Watched watch(QQuickWindow& view, const std::function<void()>& show)
{
    Watched out;
    std::mutex framesMutex;
    QElapsedTimer clock;
    clock.start();
    qint64 lastFrameNs = -1;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const std::lock_guard lock(framesMutex);
        const qint64 now = clock.nsecsElapsed();
        if (lastFrameNs >= 0)
            out.frameGapsMs.push_back(double(now - lastFrameNs) / 1e6);
        lastFrameNs = now;
    }, Qt::DirectConnection);
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    qint64 lastTickNs = clock.nsecsElapsed();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        out.longestStallMs = std::max(out.longestStallMs, double(now - lastTickNs) / 1e6 - 5.0);
        lastTickNs = now;
    });
    probe.start();
    show();
    QEventLoop loop;
    QTimer::singleShot(kWatchedMs, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    QObject::disconnect(&view, &QQuickWindow::frameSwapped, &view, nullptr);
    const std::lock_guard lock(framesMutex);
    return out;
}

void report(benchmark::State& state, Watched watched)
{
    std::sort(watched.frameGapsMs.begin(), watched.frameGapsMs.end());
    const auto& gaps = watched.frameGapsMs;
    state.counters["gui_longest_stall_ms"] = watched.longestStallMs;
    state.counters["frames"] = double(gaps.size() + 1);
    state.counters["frame_p50_ms"] = gaps.empty() ? 0 : gaps[gaps.size() / 2];
    state.counters["frame_p99_ms"] = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
    state.counters["frame_max_ms"] = gaps.empty() ? 0 : gaps.back();
    reportMachineLoad(state);
}

// The panel over `graph`, shown in a view of its own for kWatchedMs.
Watched showPanel(GraphStore& graph)
{
    KnowledgeGraphPanel panel;
    panel.setReadsOnWorker(true); // as the app reads it
    panel.setService(graph.service.get());
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(view.engine());
    view.setInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(&panel)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Memory/KnowledgeGraphPanelView.qml")));
    view.resize(900, 600);
    const Watched watched = watch(view, [&] {
        view.show();
        panel.setShown(true);
    });
    panel.setShown(false);
    return watched;
}

void BM_GraphPanelShown(benchmark::State& state)
{
    // The first view of a process compiles the panel's QML and the
    // renderer's shaders, as the app does once: a small graph pays that
    // first, so each size measures only what its graph costs.
    static const bool warmed = [] {
        GraphStore small(10);
        showPanel(small);
        return true;
    }();
    Q_UNUSED(warmed);
    GraphStore graph(int(state.range(0)));
    for (auto _ : state)
        report(state, showPanel(graph));
}
BENCHMARK(BM_GraphPanelShown)->ArgName("entities")->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EmptyWindowBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        QQuickView view;
        view.resize(900, 600);
        report(state, watch(view, [&] { view.show(); }));
    }
}
BENCHMARK(BM_EmptyWindowBaseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    runOnPrivateDisplay(argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    addMachineLoadContext();
    benchmark::Initialize(&argc, argv);
    const int status = runRegisteredBenchmarks();
    benchmark::Shutdown();
    return status;
}
