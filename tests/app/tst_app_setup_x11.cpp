// The real executable on an empty home: it opens the setup window; pressing
// "Got it — show Velmo" on the last step hides it, stores the finished setup
// and brings the floating panels up exactly once. Closing the setup window
// quits: during setup there is no tray item to come back by. A store that
// cannot be opened shows a window of its own instead.
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"

#include "AppHome.h"
#include "support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using velmo::test::appWindows;

namespace {

// Nothing of a finished setup; only keep parallel copies from ending each other.
QString writeEmptySetup(const QTemporaryDir& home)
{
    const QString config = home.filePath(QStringLiteral("config/Velmo/Velmo"));
    QDir().mkpath(config);
    const QString settingsPath = config + QStringLiteral("/settings.json");
    QFile settings(settingsPath);
    if (settings.open(QIODevice::WriteOnly))
        settings.write(R"({"autoReclaimPorts": false})");
    return settingsPath;
}

// The flow is held on the hand-off step: no agent tool is needed to reach it.
void startOnHandoffStep(QProcess& app, const QTemporaryDir& home)
{
    QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VELMO_APP_BINARY), {QStringLiteral("-setupHoldState"), QStringLiteral("handoff")});
}

} // namespace

class TestAppSetupX11 : public QObject {
    Q_OBJECT
private slots:
    void emptyHomeShowsSetupAndHandsOffOnce()
    {
        QTemporaryDir home;
        QFile settings(writeEmptySetup(home));
        QVERIFY(settings.exists());

        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        startOnHandoffStep(app, home);
        QVERIFY(app.waitForStarted());

        QStringList setupWindows;
        VELMO_VERIFY_STEP("setup window shown",
            !(setupWindows = velmo::test::waitForSteadyAppWindows(app.processId(), 1, 1000)).isEmpty(), 90000);
        const QString window = setupWindows.constFirst();
        // Let the window settle at the hand-off step's size.
        QSize size;
        VELMO_VERIFY_STEP("setup window at the hand-off step's size",
            (size = velmo::test::windowSize(window), size.height() > 400 && size.width() >= 600), 30000);
        QTest::qWait(1500);
        size = velmo::test::windowSize(window);

        // The button sits above the step dots at the bottom of the card.
        const int x = size.width() / 2;
        const int y = size.height() - 76;
        QVERIFY(velmo::test::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
            QString::number(y), QStringLiteral("click"), QStringLiteral("1")}));

        const auto panelsUp = [&] {
            if (!output.contains("panels: created successfully"))
                return false;
            const QStringList windows = appWindows(app.processId());
            return windows.size() == 2 && !windows.contains(window);
        };
        VELMO_VERIFY_STEP("panels up after the hand-off", panelsUp(), 60000);

        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(settings.readAll()).object();
        settings.close();
        QVERIFY2(stored.value(QStringLiteral("isClaudeSetupComplete")).toBool(), QJsonDocument(stored).toJson().constData());

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitCode(), 0);
        // The app has ended: all it printed is in, a late second start of the panels too.
        QCOMPARE(output.text().count("panels: creating floating panels"), 1);
        QVERIFY(!output.contains("delegate: app initialized and panels shown"));
    }

    // The window manager's close (as its title bar's button sends it) ends the
    // app, which else would go on with no window and no tray item.
    void closingTheSetupWindowQuits()
    {
        QTemporaryDir home;
        writeEmptySetup(home);
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        startOnHandoffStep(app, home);
        QVERIFY(app.waitForStarted());
        QStringList windows;
        VELMO_VERIFY_STEP("setup window shown",
            !(windows = velmo::test::waitForSteadyAppWindows(app.processId(), 1, 1000)).isEmpty(), 90000);
        QTest::qWait(1000);

        velmo::test::runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), windows.constFirst()});
        const bool ended = velmo::test::waitForStep(QStringLiteral("app ended by the window manager's close"),
            [&] { return app.state() == QProcess::NotRunning; }, 30000);
        if (!ended) {
            ::kill(pid_t(app.processId()), SIGKILL);
            app.waitForFinished(5000);
        }
        QVERIFY2(ended, output.text().constData());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(output.contains("delegate: setup window closed, quitting"));
    }

    // A store that is not a database: instead of the setup window, a window
    // titled for the failure; its Quit (the default button, pressed by
    // Return) ends the app with status 1 and the file is as it was.
    void unopenableStoreShowsItsWindowAndQuits()
    {
        QTemporaryDir home;
        writeEmptySetup(home);
        const QString storePath = home.filePath(QStringLiteral("data/Velmo/Velmo/default.store"));
        QDir().mkpath(QFileInfo(storePath).absolutePath());
        const QByteArray contents(4096, 'x');
        QFile store(storePath);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(contents);
        store.close();
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VELMO_APP_BINARY), {});
        QVERIFY(app.waitForStarted());
        QStringList windows;
        VELMO_VERIFY_STEP("the store's failure window shown",
            !(windows = velmo::test::waitForSteadyAppWindows(app.processId(), 1, 1000)).isEmpty(), 60000);
        QCOMPARE(velmo::test::windowName(windows.constFirst()), QStringLiteral("Velmo cannot open its data"));
        QVERIFY(velmo::test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.constFirst(),
            QStringLiteral("key"), QStringLiteral("Return")}));
        VELMO_VERIFY_STEP("app ended by Quit", app.state() == QProcess::NotRunning, 30000);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), contents);
    }
};

QTEST_GUILESS_MAIN(TestAppSetupX11)
#include "tst_app_setup_x11.moc"
