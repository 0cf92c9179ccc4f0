// Window tiling during a drag, on X11 (run it under tests/support/run-x11):
// the mediator's handling of one move of the followed window against one bare
// XGetGeometry round trip, and whether 1,000 moves sent at 500 per second
// leave a backlog (the last move, onto the left half, is answered within
// 50 ms of being sent).
#include "support/BenchmarkRun.h"
#include "support/PrivateDisplay.h"
#include "support/RatioRounds.h"
#include "shell/TilingPanels.h"
#include "shell/WindowTilingMediator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>

using namespace velmo;

namespace {

constexpr int kMoves = 1000;
constexpr int kMoveIntervalMs = 2;

struct FixedPanels : TilingPanels {
    QList<QRect> visiblePanelFrames() const override { return {QRect(600, 8, 500, 1000)}; }
    void bringPanelsToFront() override {}
};

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The active window when it belongs to the process, else 0.
unsigned long activeWindowOf(qint64 pid)
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    const QString window
        = id.match(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})).captured(0);
    if (window.isEmpty())
        return 0;
    const QString owner = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_PID")})
                              .section(QLatin1Char('='), 1)
                              .trimmed();
    return owner == QString::number(pid) ? window.toULong(nullptr, 16) : 0;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Setup {
    QProcess client;
    FixedPanels panels;
    std::unique_ptr<WindowTilingMediator> mediator;
    Display* display = nullptr;
    unsigned long window = 0;
};

Setup* setup = nullptr;

void BM_HandleMoveVsXGetGeometry(benchmark::State& state)
{
    constexpr int kPerRound = 200;
    RatioRounds result;
    for (auto _ : state) {
        result = runRatioRounds(
            15,
            [] {
                for (int i = 0; i < kPerRound; ++i)
                    setup->mediator->handleWindowEvent(setup->window);
            },
            [] {
                for (int i = 0; i < kPerRound; ++i) {
                    Window root = 0;
                    int x = 0, y = 0;
                    unsigned int w = 0, h = 0, border = 0, depth = 0;
                    XGetGeometry(setup->display, setup->window, &root, &x, &y, &w, &h, &border, &depth);
                }
            });
    }
    state.counters["handling_vs_XGetGeometry"] = result.medianRatio;
    state.counters["handling_us"] = result.medianPathNs / kPerRound / 1000;
    state.counters["XGetGeometry_us"] = result.medianBaselineNs / kPerRound / 1000;
}

void BM_DragWithoutBacklog(benchmark::State& state)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int half = screen.width() / 2;
    double lastAnsweredMs = 0;
    for (auto _ : state) {
        const int writesBefore = setup->mediator->writeCount();
        int sent = 0;
        QElapsedTimer sinceLast;
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            // Every move but the last is off both halves; the last is the left half.
            const int x = sent + 1 < kMoves ? 20 + sent % 200 : 0;
            XMoveResizeWindow(setup->display, setup->window, x, 0, unsigned(half), unsigned(screen.height()));
            XFlush(setup->display);
            if (++sent == kMoves) {
                pace.stop();
                sinceLast.start();
            }
        });
        pace.start(kMoveIntervalMs);
        waitFor([&] { return setup->mediator->writeCount() > writesBefore; }, 30000);
        lastAnsweredMs = sinceLast.isValid() ? sinceLast.nsecsElapsed() / 1e6 : -1;
        // Back off the half for the next iteration.
        XMoveResizeWindow(setup->display, setup->window, 100, 100, 400, 300);
        XFlush(setup->display);
        waitFor([] { return false; }, 300);
    }
    state.counters["last_move_answered_ms"] = lastAnsweredMs;
    state.counters["no_backlog"] = lastAnsweredMs >= 0 && lastAnsweredMs <= 50 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("VELMO_BENCH_CLIENT")) {
        QGuiApplication app(argc, argv);
        QWindow window;
        window.setFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        window.requestActivate();
        return app.exec();
    }
    runOnPrivateDisplay(argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.*.info=false"));
    Setup s;
    setup = &s;
    s.client.setProgram(QCoreApplication::applicationFilePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMO_BENCH_CLIENT"), QStringLiteral("1"));
    s.client.setProcessEnvironment(env);
    s.client.start();
    if (!s.client.waitForStarted() || !waitFor([&] { return (s.window = activeWindowOf(s.client.processId())) != 0; }, 10000)) {
        fprintf(stderr, "bench_window_tiling: the client window did not become active\n");
        return 1;
    }
    s.mediator = std::make_unique<WindowTilingMediator>(&s.panels);
    s.mediator->start();
    s.display = XOpenDisplay(nullptr);
    if (!s.display || !waitFor([&] { return s.mediator->followedWindow() == s.window; }, 5000)) {
        fprintf(stderr, "bench_window_tiling: the mediator does not follow the client window\n");
        return 1;
    }
    benchmark::RegisterBenchmark("HandleMoveVsXGetGeometry", BM_HandleMoveVsXGetGeometry)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DragWithoutBacklog", BM_DragWithoutBacklog)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    const int status = runRegisteredBenchmarks();
    benchmark::Shutdown();
    s.mediator.reset();
    XCloseDisplay(s.display);
    s.client.kill();
    s.client.waitForFinished();
    return status;
}
