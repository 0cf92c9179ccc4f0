#include "platform/PortReclaim.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTcpServer>

#include <cstdio>
#include <numeric>

using namespace velmo;

namespace {

// A port no socket uses on any address now. A listener that must stay on
// its port picks it itself (see startListener): between a probe and a later
// bind, another process may take the port, and on a busy machine it does.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

// A process listening on every address, on a port it picked and printed.
struct Listener {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    quint16 port = 0;
    QString failure; // why it is not listening, with its output
};

Listener startListener(const QString& program, const QStringList& arguments)
{
    Listener listener;
    QProcess& process = *listener.process;
    process.start(program, arguments);
    // A program may take seconds to start on a loaded machine.
    (void)QTest::qWaitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 30000);
    bool number = false;
    listener.port = quint16(process.canReadLine() ? process.readLine().trimmed().toUInt(&number) : 0);
    const auto said = [&] { return QString::fromLocal8Bit(process.readAllStandardError()); };
    if (!number || listener.port == 0)
        listener.failure = process.state() == QProcess::NotRunning
            ? QStringLiteral("%1 ended (exit code %2) without listening: %3").arg(program).arg(process.exitCode()).arg(said())
            : QStringLiteral("%1 did not say its port within 30 s: %2").arg(program, said());
    else if (const QList<pid_t> pids = listeningProcessIds(listener.port); !pids.contains(pid_t(process.processId())))
        listener.failure = QStringLiteral("%1 (process %2) said it listens on port %3, but the processes seen listening there are [%4]")
                               .arg(program).arg(process.processId()).arg(listener.port)
                               .arg(std::accumulate(pids.begin(), pids.end(), QString(), [](const QString& text, pid_t pid) {
                                   return text + (text.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(pid);
                               }));
    return listener;
}

// Another copy of this very executable: a "stale copy".
Listener startCopy() { return startListener(QCoreApplication::applicationFilePath(), {QStringLiteral("--listen")}); }

// A program that is not this application.
Listener startForeign()
{
    return startListener(QStringLiteral("node"), {QStringLiteral("-e"),
        QStringLiteral("const server = require('net').createServer().listen(0, '::', () => console.log(server.address().port))")});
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
        const Listener listener = startForeign();
        QVERIFY2(listener.failure.isEmpty(), qPrintable(listener.failure));
        QProcess* foreign = listener.process.get();
        const quint16 port = listener.port;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^\\[App\\] portCleanup: port %1 held by non-Velmo process %2 \\(node\\) \u2014 skipping$")
                                                .arg(port).arg(foreign->processId())));
        QVERIFY(!reclaimPort(port));
        QVERIFY(!foreign->waitForFinished(300));
        foreign->kill();
        foreign->waitForFinished();
    }

    void staleCopyIsTerminatedAndForeignSkipped()
    {
        const Listener listener = startCopy();
        QVERIFY2(listener.failure.isEmpty(), qPrintable(listener.failure));
        QProcess* copy = listener.process.get();
        const quint16 port = listener.port;
        QVERIFY(isStaleCopy(pid_t(copy->processId())));
        QVERIFY(reclaimPort(port));
        QVERIFY(copy->waitForFinished(5000));
        QCOMPARE(copy->exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--listen") {
        QCoreApplication app(argc, argv);
        QTcpServer server;
        if (!server.listen(QHostAddress::Any, 0)) {
            fprintf(stderr, "%s\n", qPrintable(server.errorString()));
            return 1;
        }
        printf("%u\n", unsigned(server.serverPort()));
        fflush(stdout);
        return app.exec();
    }
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestPortReclaim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_port_reclaim.moc"
