// The hook-analysis backend request against a loopback server: what is sent,
// which replies count, and when nothing may be sent at all.
#include "content/HookAnalysisService.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace velmo;

namespace {

// Answers every request with one canned reply (none: stays silent) and keeps
// what it was sent.
class CannedServer : public QObject {
public:
    explicit CannedServer(QByteArray reply) : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;
    QByteArray request;

private:
    void read(QTcpSocket* socket)
    {
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const auto length = request.toLower().split('\n');
        qsizetype bodyLength = 0;
        for (const QByteArray& line : length)
            if (line.startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        if (request.size() < end + 4 + bodyLength || m_reply.isEmpty())
            return;
        socket->write(m_reply);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QByteArray m_reply;
};

QByteArray http(const QByteArray& status, const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

} // namespace

class TestHookBackend : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qputenv("VELMO_API_TOKEN", "secret-token");
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("usable");
        QTest::newRow("full") << http("200 OK", R"({"score":7.5,"hookType":"question","template":"T","strengths":["a"]})") << true;
        QTest::newRow("string score") << http("200 OK", R"({"score":"8"})") << false;
        QTest::newRow("500") << http("500 Internal Server Error", R"({"score":8})") << false;
        QTest::newRow("302 not followed") << http("302 Found", "", "Location: http://127.0.0.1:1/elsewhere\r\n") << false;
        QTest::newRow("not json") << http("200 OK", "nope") << false;
        QTest::newRow("silence") << QByteArray() << false;
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, usable);
        CannedServer server(reply);
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:" + QByteArray::number(server.port()));
        HookAnalysisService service(nullptr);
        service.setRequestTimeout(1000);
        const auto answer = QCoro::waitFor(service.requestBackendAnalysis(QStringLiteral("the prompt"), QStringLiteral("instagram")));
        QCOMPARE(answer.has_value(), usable);
        QCOMPARE(server.connections, 1);
        if (!answer)
            return;
        QCOMPARE(answer->score.overall, 7.5);
        QCOMPARE(answer->formula.hookType, QStringLiteral("question"));
        QCOMPARE(answer->score.strengths, QStringList{QStringLiteral("a")});
    }

    void requestCarriesHeadersAndBody()
    {
        CannedServer server(http("200 OK", R"({"score":8})"));
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:" + QByteArray::number(server.port()) + "/");
        HookAnalysisService service(nullptr);
        const auto answer = QCoro::waitFor(service.requestBackendAnalysis(QStringLiteral("the prompt"), QStringLiteral("instagram")));
        QVERIFY(answer);
        // The base's trailing "/" is kept ("//api/..."); the network stack may fold it.
        QVERIFY2(server.request.startsWith("POST /") && server.request.contains("/api/hooks/analyze HTTP/1.1"),
            server.request.constData());
        QVERIFY(server.request.contains("Authorization: Bearer secret-token\r\n"));
        QVERIFY(server.request.toLower().contains("content-type: application/json\r\n"));
        const QByteArray body = server.request.mid(server.request.indexOf("\r\n\r\n") + 4);
        QCOMPARE(QJsonDocument::fromJson(body).object(),
            (QJsonObject{{QStringLiteral("content"), QStringLiteral("the prompt")}, {QStringLiteral("platform"), QStringLiteral("instagram")}}));
        // Only "score": the dimensions follow from it, unrounded.
        QCOMPARE(answer->score.overall, 8.0);
        QCOMPARE(answer->score.dimensions.curiosity, 0.9 * 8);
        QCOMPARE(answer->score.dimensions.emotion, 0.85 * 8);
        QCOMPARE(answer->score.dimensions.specificity, 0.8 * 8);
        QCOMPARE(answer->score.dimensions.relatability, 0.9 * 8);
        QCOMPARE(answer->score.dimensions.platformFit, 0.95 * 8);
        QCOMPARE(answer->formula.hookType, QStringLiteral("pending"));
        QVERIFY(answer->score.strengths.isEmpty() && !answer->formula.pacing && answer->formula.templateText.isEmpty());
    }

    void tokenNeverTravelsOverPlainHttpToAnotherHost()
    {
        qputenv("VELMO_BACKEND_URL", "http://192.0.2.1:3001");
        HookAnalysisService service(nullptr);
        service.setRequestTimeout(1000);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("refusing to send token over plain HTTP")));
        const auto answer = QCoro::waitFor(service.requestBackendAnalysis(QStringLiteral("p"), QStringLiteral("instagram")));
        QVERIFY(!answer);
        QVERIFY(HookAnalysisService::mayCarryToken(QUrl(QStringLiteral("https://backend.example/api"))));
        QVERIFY(HookAnalysisService::mayCarryToken(QUrl(QStringLiteral("http://[::1]:3001/api"))));
        QVERIFY(!HookAnalysisService::mayCarryToken(QUrl(QStringLiteral("ftp://127.0.0.1/api"))));
    }

    void noTokenNoRequest()
    {
        CannedServer server(http("200 OK", R"({"score":8})"));
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:" + QByteArray::number(server.port()));
        qputenv("VELMO_API_TOKEN", "");
        HookAnalysisService service(nullptr);
        QVERIFY(!QCoro::waitFor(service.requestBackendAnalysis(QStringLiteral("p"), QStringLiteral("instagram"))));
        QTest::qWait(50);
        QCOMPARE(server.connections, 0);
    }

    void analyzePostFallsBackToTheHeuristic()
    {
        qputenv("VELMO_API_TOKEN", "");
        HookAnalysisService service(nullptr);
        const auto result = QCoro::waitFor(service.analyzePost(QStringLiteral("https://www.instagram.com/p/x/"),
            QVariantMap{{QStringLiteral("author"), QStringLiteral("ann")}, {QStringLiteral("likesCount"), 12}}));
        QCOMPARE(result.score.overall, 3.4);
        QCOMPARE(*result.post.platform, QStringLiteral("instagram"));
        QVERIFY(!result.post.likesCount);
        QVERIFY(result.authorProfile && !result.authorProfile->isVerified);
        const QString prompt = HookAnalysisService::buildAnalysisPrompt(result.post, result.authorProfile);
        QVERIFY(prompt.endsWith(QStringLiteral("- Followers: ?\n- Posts: ?\n- Bio: \n")));
    }

    void profileUrl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << QStringLiteral("ann.b") << QStringLiteral("https://www.instagram.com/ann.b");
        QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("https://www.instagram.com/a%20b");
        QTest::newRow("slash") << QStringLiteral("a/b") << QString();
        QTest::newRow("query") << QStringLiteral("a?b") << QString();
        QTest::newRow("fragment") << QStringLiteral("a#b") << QString();
    }
    void profileUrl()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QCOMPARE(HookAnalysisService::authorProfileUrl(name).value_or(QString()), url);
    }
};

QTEST_GUILESS_MAIN(TestHookBackend)
#include "tst_hook_backend.moc"
