// Launch: the app, set up already, exec'd on a private X server until its
// first panel is mapped, against a minimal Qt Quick window exec'd the same
// way, in alternating rounds (median of the per-round ratios).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <poll.h>

namespace {

constexpr int kRounds = 9;

// Xvfb on a free display number, and a connection to it that hears every
// top-level window being mapped.
class PrivateXServer {
public:
    bool start()
    {
        for (int n = 150; n < 200 && !m_display; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_name = QStringLiteral(":%1").arg(n);
            m_server.start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp")});
            if (!m_server.waitForStarted(5000))
                return false;
            for (int attempt = 0; attempt < 100 && !m_display; ++attempt) {
                QThread::msleep(50);
                m_display = XOpenDisplay(m_name.toLatin1().constData());
            }
            if (!m_display)
                stop();
        }
        if (!m_display)
            return false;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XFlush(m_display);
        return true;
    }

    void stop()
    {
        if (m_display)
            XCloseDisplay(std::exchange(m_display, nullptr));
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    ~PrivateXServer() { stop(); }

    QString name() const { return m_name; }

    // Drops the events so far (windows of an earlier round).
    void drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // Waits for a top-level window (not a menu or tooltip) to be mapped.
    bool waitForMappedWindow(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect)
                    return true;
            }
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
        return false;
    }

private:
    QProcess m_server;
    QString m_name;
    Display* m_display = nullptr;
};

// A home where the app is set up already, kept for every round: after the
// first launch each one opens an existing store, as a user's launch does.
QProcessEnvironment appEnvironment(const QTemporaryDir& home, const QString& display)
{
    const QString config = home.filePath(QStringLiteral("config/Velmo/Velmo"));
    QDir().mkpath(config);
    QFile settings(config + QStringLiteral("/settings.json"));
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write(R"({"isClaudeSetupComplete": true, "autoReclaimPorts": false})");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "cache", "state"})
        env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()), home.filePath(QLatin1String(folder)));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// Milliseconds from exec to the first window mapped; -1 when none came.
double launchUntilMapped(PrivateXServer& server, const QString& program, const QProcessEnvironment& env)
{
    server.drain();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    const bool mapped = server.waitForMappedWindow(60000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return mapped ? ms : -1;
}

// The app built here, or another build of it named by VELMO_APP_BINARY.
QString appBinary()
{
    const QString named = qEnvironmentVariable("VELMO_APP_BINARY");
    return named.isEmpty() ? QStringLiteral(VELMO_APP_BINARY) : named;
}

void BM_LaunchToFirstPanelVsMinimalWindow(benchmark::State& state)
{
    PrivateXServer server;
    QTemporaryDir home;
    if (!server.start() || !home.isValid()) {
        state.SkipWithError("no private X server (Xvfb)");
        return;
    }
    const QProcessEnvironment app = appEnvironment(home, server.name());
    QProcessEnvironment minimal = QProcessEnvironment::systemEnvironment();
    minimal.insert(QStringLiteral("DISPLAY"), server.name());
    minimal.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The first launch makes the store and the caches; it is not measured.
    launchUntilMapped(server, appBinary(), app);
    launchUntilMapped(server, QStringLiteral(MINIMAL_WINDOW_BINARY), minimal);
    for (auto _ : state) {
        std::vector<double> ratios, appMs, minimalMs;
        for (int round = 0; round < kRounds; ++round) {
            double a = 0, m = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (round % 2 == 0))
                    a = launchUntilMapped(server, appBinary(), app);
                else
                    m = launchUntilMapped(server, QStringLiteral(MINIMAL_WINDOW_BINARY), minimal);
            }
            if (a < 0 || m < 0) {
                state.SkipWithError("a launch mapped no window");
                return;
            }
            ratios.push_back(a / m);
            appMs.push_back(a);
            minimalMs.push_back(m);
        }
        state.counters["time_vs_minimal_window"] = medianOf(ratios);
        state.counters["app_ms"] = medianOf(appMs);
        state.counters["minimal_window_ms"] = medianOf(minimalMs);
        reportMachineLoad(state);
    }
}
BENCHMARK(BM_LaunchToFirstPanelVsMinimalWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
