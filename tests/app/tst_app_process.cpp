// Starts the real executable offscreen and ends it the way a session manager would.
#include "support/TestEnvironment.h"

#include <QProcess>

#include <csignal>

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
        QProcess app;
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(VELMO_APP_BINARY), {});
        QVERIFY(app.waitForStarted());
        QByteArray output;
        for (int i = 0; i < 200 && !output.contains("[App] app: starting"); ++i) {
            app.waitForReadyRead(50);
            output += app.readAll();
        }
        QVERIFY2(output.contains("[App] app: starting Velmo \xe2\x80\x94 "), output.constData());
        ::kill(pid_t(app.processId()), signalNumber);
        QVERIFY(app.waitForFinished(10000));
        output += app.readAll();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(output.contains("[App] app: terminated cleanly"), output.constData());
    }
};

VELMO_TEST_MAIN(TestAppProcess)
#include "tst_app_process.moc"
