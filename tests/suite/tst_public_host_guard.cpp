// A test program that asks a public host ends at once, naming it, without
// having asked for the guard: this is a plain QTEST_MAIN program, and it runs
// itself as the asking child.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

namespace {

constexpr char kProbe[] = "VELMO_HOST_GUARD_PROBE";
constexpr char kProbeUrl[] = "VELMO_HOST_GUARD_PROBE_URL";

// Asks `url` the way `entry` names, and waits until the ask failed or ended.
void ask(const QString& entry, const QUrl& url)
{
    if (entry == QLatin1String("network access")) {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
    } else if (entry == QLatin1String("socket")) {
        QTcpSocket socket;
        QSignalSpy failed(&socket, &QAbstractSocket::errorOccurred);
        socket.connectToHost(url.host(), quint16(url.port(80)));
        failed.wait(10000);
    } else if (entry == QLatin1String("web socket")) {
        QWebSocket socket;
        QSignalSpy failed(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        socket.open(url);
        failed.wait(10000);
    }
}

} // namespace

class TestPublicHostGuard : public QObject {
    Q_OBJECT
private slots:
    void anAskedHostIsAllowedOnlyOnThisMachine_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ended");
        const QString publicHost = QStringLiteral("velmo-guard-probe.example.com");
        QTest::newRow("network access, public") << "network access" << "https://" + publicHost + "/x" << true;
        QTest::newRow("socket, public") << "socket" << "tcp://" + publicHost + ":80" << true;
        QTest::newRow("web socket, public") << "web socket" << "wss://" + publicHost + "/s" << true;
        QTest::newRow("network access, loopback") << "network access" << "http://127.0.0.1:9/x" << false;
        QTest::newRow("socket, localhost") << "socket" << "tcp://localhost:9" << false;
        QTest::newRow("web socket, loopback") << "web socket" << "ws://127.0.0.1:9/s" << false;
    }
    void anAskedHostIsAllowedOnlyOnThisMachine()
    {
        QFETCH(QString, entry);
        QFETCH(QString, url);
        QFETCH(bool, ended);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kProbe), entry);
        env.insert(QString::fromLatin1(kProbeUrl), url);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("probe")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        const QByteArray named = "test asked the public host " + QUrl(url).host().toUtf8();
        if (ended) {
            QVERIFY2(child.exitStatus() == QProcess::CrashExit, output.constData());
            QVERIFY2(output.contains(named), output.constData());
        } else {
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            QVERIFY2(!output.contains("test asked the public host"), output.constData());
        }
    }

    // The asking child; run alone by the test above.
    void probe()
    {
        if (qEnvironmentVariableIsEmpty(kProbe))
            QSKIP("the child of anAskedHostIsAllowedOnlyOnThisMachine");
        ask(qEnvironmentVariable(kProbe), QUrl(qEnvironmentVariable(kProbeUrl)));
    }
};

QTEST_MAIN(TestPublicHostGuard)
#include "tst_public_host_guard.moc"
