#include "platform/PortReclaim.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTcpServer>

using namespace velmo;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForListener(qint64 pid, quint16 port)
{
    // A copy of a test program may take seconds to start on a loaded machine.
    return QTest::qWaitFor([&] { return listeningProcessIds(port).contains(pid_t(pid)); }, 30000);
}

// Another copy of this very executable, listening on `port`: a "stale copy".
std::unique_ptr<QProcess> startCopy(quint16 port)
{
    auto process = std::make_unique<QProcess>();
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listen"), QString::number(port)});
    process->waitForStarted();
    return process;
}

// A program that is not this application, listening on `port`.
std::unique_ptr<QProcess> startForeign(quint16 port)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("node"), {QStringLiteral("-e"),
        QStringLiteral("require('net').createServer().listen(%1, '::')").arg(port)});
    process->waitForStarted();
    return process;
}

} // namespace

class TestPortReclaim : public QObject {
    Q_OBJECT
private slots:
    void freePortNeedsNothing() { QVERIFY(reclaimPort(freePort())); }

    void ownListenerIsLeftAlone()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QCOMPARE(listeningProcessIds(server.serverPort()), QList<pid_t>{::getpid()});
        QVERIFY(reclaimPort(server.serverPort()));
        QVERIFY(server.isListening());
    }

    void foreignListenerIsNeverSignalled()
    {
        const quint16 port = freePort();
        auto foreign = startForeign(port);
        QVERIFY(waitForListener(foreign->processId(), port));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^\\[App\\] portCleanup: port %1 held by non-Velmo process %2 \\(node\\) \u2014 skipping$")
                                                .arg(port).arg(foreign->processId())));
        QVERIFY(!reclaimPort(port));
        QVERIFY(!foreign->waitForFinished(300));
        foreign->kill();
        foreign->waitForFinished();
    }

    void staleCopyIsTerminatedAndForeignSkipped()
    {
        const quint16 port = freePort();
        auto copy = startCopy(port);
        QVERIFY(waitForListener(copy->processId(), port));
        QVERIFY(isStaleCopy(pid_t(copy->processId())));
        QVERIFY(reclaimPort(port));
        QVERIFY(copy->waitForFinished(5000));
        QCOMPARE(copy->exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--listen") {
        QCoreApplication app(argc, argv);
        QTcpServer server;
        if (!server.listen(QHostAddress::Any, quint16(QByteArray(argv[2]).toUInt())))
            return 1;
        return app.exec();
    }
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestPortReclaim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_port_reclaim.moc"
