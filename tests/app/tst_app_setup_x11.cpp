// The real executable on an empty home: it opens the setup window; pressing
// "Got it — hide Velmo" on the last step hides it, stores the finished setup
// and brings the floating panels up exactly once.
#include "support/TestEnvironment.h"

#include "AppHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

QStringList visibleWindows(qint64 pid)
{
    const QString out = run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    return out.isEmpty() ? QStringList{} : out.split(u'\n');
}

// Width and height of a window, from xdotool's "Geometry: WxH" line.
QSize sizeOf(const QString& window)
{
    const QString text = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
    const auto match = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

} // namespace

class TestAppSetupX11 : public QObject {
    Q_OBJECT
private slots:
    void emptyHomeShowsSetupAndHandsOffOnce()
    {
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config/Velmo/Velmo"));
        QVERIFY(QDir().mkpath(config));
        const QString settingsPath = config + QStringLiteral("/settings.json");
        QFile settings(settingsPath);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Nothing of a finished setup; only keep parallel copies from ending each other.
        settings.write(R"({"autoReclaimPorts": false})");
        settings.close();

        QProcess app;
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        // The flow is held on the hand-off step: no agent tool is needed to reach it.
        app.start(QStringLiteral(VELMO_APP_BINARY), {QStringLiteral("-setupHoldState"), QStringLiteral("handoff")});
        QVERIFY(app.waitForStarted());
        QByteArray output;
        const auto read = [&] {
            app.waitForReadyRead(50);
            output += app.readAll();
        };

        QTRY_VERIFY2_WITH_TIMEOUT((read(), visibleWindows(app.processId()).size() == 1), output.constData(), 90000);
        const QString window = visibleWindows(app.processId()).constFirst();
        // Let the window settle at the hand-off step's size.
        QSize size;
        QTRY_VERIFY_WITH_TIMEOUT((read(), size = sizeOf(window), size.height() > 400 && size.width() >= 600), 30000);
        QTest::qWait(1500);
        size = sizeOf(window);

        // The button sits above the step dots at the bottom of the card.
        const int x = size.width() / 2;
        const int y = size.height() - 76;
        QProcess::execute(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});

        const auto panelsUp = [&] {
            read();
            return output.contains("panels: created successfully") && visibleWindows(app.processId()).size() == 2
                && !visibleWindows(app.processId()).contains(window);
        };
        QVERIFY2(QTest::qWaitFor(panelsUp, 60000), output.constData());
        QTest::qWait(1000);
        read();
        QCOMPARE(output.count("panels: creating floating panels"), 1);
        QVERIFY(!output.contains("delegate: app initialized and panels shown"));

        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(settings.readAll()).object();
        settings.close();
        QVERIFY2(stored.value(QStringLiteral("isClaudeSetupComplete")).toBool(), QJsonDocument(stored).toJson().constData());

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppSetupX11)
#include "tst_app_setup_x11.moc"
