// The real executable on a window manager, set up already: its floating
// panels appear, its web engine draws with OpenGL, the global toggle
// (Ctrl+Alt+Space) hides and shows the panels together, and the layout hotkey
// (Ctrl+Alt+Shift+L) moves them.
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include "AppHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <functional>

namespace {

using velmo::test::appWindows;
using velmo::test::describeWindows;
using velmo::test::windowGeometry;

} // namespace

class TestAppPanelsX11 : public QObject {
    Q_OBJECT
private slots:
    void globalToggleAndLayoutHotkeyActOnThePanels()
    {
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config/Velmo/Velmo"));
        QVERIFY(QDir().mkpath(config));
        QFile settings(config + QStringLiteral("/settings.json"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Another copy of this test may run at once: its app must not end
        // this one as a stale copy holding the bridge's port.
        settings.write(R"({"isClaudeSetupComplete": true, "panelLayout": "fullHeight", "autoReclaimPorts": false})");
        settings.close();

        QProcess app;
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The app makes its web views at start: it must manage Chromium's
        // sandbox itself, also when the tests run as root.
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        app.setProcessEnvironment(env);
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        app.start(QStringLiteral(VELMO_APP_BINARY), {});
        QVERIFY(app.waitForStarted());

        // The chat and project panels, and the global keys grabbed (a press
        // before the grab would go to another window).
        const auto said = [&](const char* line) { return output.contains(line); };
        VELMO_VERIFY_STEP("hotkeysGrabbed", said("delegate: hotkey manager started"), 90000);
        QStringList panels;
        VELMO_VERIFY_STEP("waitForSteadyAppWindows",
            !(panels = velmo::test::waitForSteadyAppWindows(app.processId(), 2, 1000)).isEmpty(), 90000);

        // The web engine, started after the panels' first frame, draws through
        // the OpenGL context the windows share, made while the panels were built.
        VELMO_VERIFY_STEP("webEngineStarted", said("GL Type:"), 60000);
        QVERIFY2(output.contains("GL Type: desktop"), output.text().constData());
        QVERIFY2(!output.contains("OpenGL context creation failed"), output.text().constData());

        // One press each way; a loaded machine can take seconds to answer,
        // and a second press would toggle the panels back.
        const auto pressed = [&](const QString& keys) {
            if (velmo::test::xdotool({QStringLiteral("key"), keys}))
                return true;
            const bool running = app.state() == QProcess::Running;
            qWarning("xdotool key %s failed or did not finish; the app %s", qPrintable(keys),
                     running ? "still runs" : "has ended");
            return false;
        };
        const auto toggleUntil = [&](const std::function<bool()>& done) {
            return pressed(QStringLiteral("ctrl+alt+space")) && velmo::test::waitForStep(QStringLiteral("panels toggled"), done, 30000);
        };
        QVERIFY2(toggleUntil([&] { return appWindows(app.processId()).isEmpty(); }), velmo::test::stepFailure().constData());
        const auto panelsShown = [&] {
            return appWindows(app.processId()) == panels;
        };
        if (!toggleUntil(panelsShown)) {
            // Read only once the check failed: a passing check must not run xdotool.
            const QByteArray now = describeWindows(appWindows(app.processId()));
            QFAIL(("before: " + panels.join(u' ').toUtf8() + "\nnow: " + now + output.text()).constData());
        }

        // The layout hotkey moves the panels to the next layout's frames.
        QStringList before;
        for (const QString& window : panels)
            before << windowGeometry(window);
        QVERIFY(pressed(QStringLiteral("ctrl+alt+shift+l")));
        const auto moved = [&] {
            QStringList now;
            for (const QString& window : panels)
                now << windowGeometry(window);
            return now != before;
        };
        VELMO_VERIFY_STEP("panels moved by the layout hotkey", moved(), 30000);

        ::kill(pid_t(app.processId()), SIGTERM);
        VELMO_VERIFY_STEP("app ended by SIGTERM", app.state() == QProcess::NotRunning, 15000);
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppPanelsX11)
#include "tst_app_panels_x11.moc"
