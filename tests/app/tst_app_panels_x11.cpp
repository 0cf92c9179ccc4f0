// The real executable on a window manager, set up already: its floating
// panels appear, the global toggle (Ctrl+Alt+Space) hides and shows them
// together, and the layout hotkey (Ctrl+Alt+Shift+L) moves them.
#include "support/TestEnvironment.h"

#include "AppHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// The app's mapped windows, by X id.
QStringList visibleWindows(qint64 pid)
{
    const QString out =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)});
    return out.isEmpty() ? QStringList{} : out.split(u'\n');
}

QString geometryOf(const QString& window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
}

void pressKeys(const QString& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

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
        settings.write(R"({"isClaudeSetupComplete": true, "panelLayout": "fullHeight"})");
        settings.close();

        QProcess app;
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VELMO_APP_BINARY), {});
        QVERIFY(app.waitForStarted());

        // The chat and project panels.
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(app.processId()).size(), 2, 30000);
        const QStringList panels = visibleWindows(app.processId());

        pressKeys(QStringLiteral("ctrl+alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(app.processId()).isEmpty(), 10000);
        pressKeys(QStringLiteral("ctrl+alt+space"));
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(app.processId()), panels, 10000);

        // The layout hotkey moves the panels to the next layout's frames.
        QStringList before;
        for (const QString& window : panels)
            before << geometryOf(window);
        pressKeys(QStringLiteral("ctrl+alt+shift+l"));
        const auto moved = [&] {
            QStringList now;
            for (const QString& window : panels)
                now << geometryOf(window);
            return now != before;
        };
        QTRY_VERIFY_WITH_TIMEOUT(moved(), 10000);

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppPanelsX11)
#include "tst_app_panels_x11.moc"
