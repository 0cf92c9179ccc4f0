// Starts the real executable and ends it the way a session manager would:
// offscreen by a signal, and on an X server of its own by that server's end.
#include "support/TestEnvironment.h"

#include "AppHome.h"
#include "core/FatalSignalTrace.h"
#include "support/PrintedFrames.h"
#include "support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace {

// An X server of the test's own (Xvfb), which the test may end at any moment.
class PrivateXServer {
public:
    ~PrivateXServer() { end(); }
    // The display (":N") once the server accepts clients, else empty.
    QString start()
    {
        // Xvfb picks a free display and writes its number to standard output once it is ready.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        return number.endsWith('\n') ? QLatin1Char(':') + QString::fromLatin1(number.trimmed()) : QString();
    }
    // Ends the server as the end of a session does: every client loses its connection.
    void end()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    QByteArray why() { return m_server.errorString().toUtf8() + ' ' + m_server.readAllStandardError(); }

private:
    QProcess m_server;
};

// Starts the real app with `env`; its output goes where the app's AppOutput was made.
bool startApp(QProcess& app, const QProcessEnvironment& env)
{
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VELMO_APP_BINARY), {});
    return app.waitForStarted();
}

// Once it says it is starting, the app runs its own code (its handlers installed).
bool saidItStarts(const velmo::test::AppOutput& output)
{
    return output.waitFor(QStringLiteral("the app says it starts"), "[App] app: starting", 30000);
}

} // namespace

class TestAppProcess : public QObject {
    Q_OBJECT
private slots:
    void startsLogsAndQuitsOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void startsLogsAndQuitsOnSignal()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir home;
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        QVERIFY(startApp(app, velmo::test::isolatedAppEnvironment(home)));
        QVERIFY2(saidItStarts(output), velmo::test::stepFailure().constData());
        QVERIFY2(output.contains("[App] app: starting Velmo \xe2\x80\x94 "), output.text().constData());
        ::kill(pid_t(app.processId()), signalNumber);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(output.contains("[App] app: terminated cleanly"), output.text().constData());
        // The store was opened in the throwaway home, not in the tester's own.
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("data/Velmo/Velmo/default.store"))));
    }

    // The started app asks each of its own services at the root it is given,
    // the way the tests keep it off the public hosts: the version check and
    // the usage events of a launch that is set up already.
    void asksItsServicesAtTheGivenRoot()
    {
        QTcpServer root;
        QVERIFY(root.listen(QHostAddress::LocalHost));
        QStringList asked;
        QObject::connect(&root, &QTcpServer::newConnection, &root, [&] {
            while (QTcpSocket* connection = root.nextPendingConnection()) {
                QObject::connect(connection, &QTcpSocket::readyRead, connection, [&asked, connection] {
                    if (!connection->canReadLine() || connection->property("answered").toBool())
                        return;
                    const QList<QByteArray> requestLine = connection->readLine().split(' ');
                    asked << QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
                    connection->setProperty("answered", true);
                    connection->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    connection->disconnectFromHost();
                });
                QObject::connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
            }
        });
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/Velmo/Velmo"))));
        QFile settings(home.filePath(QStringLiteral("config/Velmo/Velmo/settings.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"isClaudeSetupComplete": true, "autoReclaimPorts": false})");
        settings.close();
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        env.insert(QStringLiteral("VELMO_SERVICE_ROOT"), QStringLiteral("http://127.0.0.1:%1/").arg(root.serverPort()));
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        QVERIFY(startApp(app, env));
        const QStringList services{QStringLiteral("GET /api/v1/velmo/version"), QStringLiteral("POST /api/send")};
        const auto everyServiceAsked = [&] {
            return std::all_of(services.cbegin(), services.cend(), [&](const QString& service) { return asked.contains(service); });
        };
        QVERIFY2(velmo::test::waitForStep(QStringLiteral("every service asked at the root"), everyServiceAsked, 90000),
                 qPrintable(velmo::test::stepFailure() + "; asked: " + asked.join(QStringLiteral(", ")).toUtf8()));
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(velmo::test::waitForStep(QStringLiteral("app ended by SIGTERM"), [&] { return app.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(app.exitCode(), 0);
    }

    // A crash prints the app's stack into its output and ends it by the
    // signal; the wait for gdb is bounded, and a report that froze the app
    // fails here. A sanitized build reports through the sanitizer instead.
    void aCrashPrintsItsStack()
    {
        QTemporaryDir home;
        QProcess app;
        const velmo::test::AppOutput appOutput(app);
        QVERIFY(startApp(app, velmo::test::isolatedAppEnvironment(home)));
        QVERIFY2(saidItStarts(appOutput), (velmo::test::stepFailure() + '\n' + appOutput.text()).constData());
        ::kill(pid_t(app.processId()), SIGSEGV);
        const auto bound = std::chrono::milliseconds(velmo::kCrashDebuggerLimit) + std::chrono::seconds(60);
        const bool ended = velmo::test::waitForStep(QStringLiteral("the crashed app ends"),
            [&] { return app.state() == QProcess::NotRunning; }, int(bound.count()));
        const QByteArray output = appOutput.text();
        QVERIFY2(ended, (velmo::test::stepFailure() + "; the crash report froze the app:\n" + output).constData());
        QCOMPARE(app.exitStatus(), QProcess::CrashExit);
        if (velmo::kSanitizerReportsCrashes) {
            // abort_on_error: the sanitizer ends the process by abort after its report.
            QCOMPARE(app.exitCode(), int(SIGABRT));
            QVERIFY2(output.contains("ERROR: AddressSanitizer: SEGV"), output.constData());
            QVERIFY2(output.contains("#0 0x"), output.constData());
            return;
        }
        QCOMPARE(app.exitCode(), int(SIGSEGV));
        QVERIFY2(output.contains("=== velmo: fatal signal 11 (Segmentation fault)"), output.constData());
        const QByteArray report = output.mid(output.indexOf("=== velmo: fatal signal"));
        // The handler's own frames, before gdb's, the app's own among them.
        QVERIFY2(velmo::test::printedFrames(report) >= 3 && report.contains("/velmo("), output.constData());
        QVERIFY2(report.contains("=== velmo: end of stack ==="), output.constData());
    }

    // Xlib and Qt's xcb plugin notice a lost server on whichever thread talks
    // to it first (event dispatch, rendering, our own connections); the app
    // must end plainly with status 1 all the same, and say why once.
    void quitsWhenTheXServerGoesAway_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("right after launch") << 0;
        QTest::newRow("after one second") << 1000;
        QTest::newRow("after three seconds") << 3000;
    }
    void quitsWhenTheXServerGoesAway()
    {
        QFETCH(int, delayMs);
        PrivateXServer server;
        const QString display = server.start();
        QVERIFY2(!display.isEmpty(), server.why().constData());

        QTemporaryDir home;
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        QVERIFY(startApp(app, env));
        // Once it says it is starting the app is connected: a display lost
        // before that is Qt's own failure to start.
        QVERIFY2(saidItStarts(output), velmo::test::stepFailure().constData());
        QTest::qWait(delayMs);

        server.end();
        QVERIFY2(app.waitForFinished(60000), output.text().constData());
        QVERIFY2(app.exitStatus() == QProcess::NormalExit, output.text().constData());
        QCOMPARE(app.exitCode(), 1);
        QCOMPARE(output.text().count("Velmo: the connection to the X server was lost; quitting.\n"), 1);
    }
};

VELMO_TEST_MAIN(TestAppProcess)
#include "tst_app_process.moc"
