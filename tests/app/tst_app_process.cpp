// Starts the real executable offscreen and ends it the way a session manager would.
#include "support/TestEnvironment.h"

#include "AppHome.h"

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
        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(velmo::test::isolatedAppEnvironment(home));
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
        // The store was opened in the throwaway home, not in the tester's own.
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("data/Velmo/Velmo/default.store"))));
    }
};

VELMO_TEST_MAIN(TestAppProcess)
#include "tst_app_process.moc"
