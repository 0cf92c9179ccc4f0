// The bridge server with real WebSocket clients on loopback: access checks,
// routing of replies to the connection that asked, resets and bad frames.
#include "BridgeTestClient.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BridgeToken.h"
#include "bridge/BrowserBridgeServer.h"
#include "bridge/LoopbackPeer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmo;
using velmo::test::BridgeTestClient;

namespace {

// Keeps every message and answers only when told to.
class HoldingDelegate : public QObject, public BrowserBridgeDelegate {
public:
    QList<BrowserMessage> messages;
    QList<bool> connectionStates;
    void bridgeDidReceiveMessage(const BrowserMessage& message) override { messages.append(message); }
    void bridgeConnectionStateChanged(bool connected) override { connectionStates.append(connected); }
};

QByteArray request(const QByteArray& id, const QByteArray& command = R"({"command":"get_status"})")
{
    return R"({"id":")" + id + R"(","command":)" + command + "}";
}

// The info lines written while it lives.
class InfoLines {
public:
    InfoLines() { m_previous = qInstallMessageHandler(&InfoLines::handle); }
    ~InfoLines() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtInfoMsg)
            s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QByteArray readToken(const BrowserBridgeServer& server)
{
    QFile file(server.tokenPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBridgeServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesFreshPrivateTokenAtEachStart();
    void refusesHandshakes_data();
    void refusesHandshakes();
    void refusesIpv4Loopback();
    void answersOutOfOrderRequestsByTheirIds();
    void routesSameIdFromTwoConnectionsToEach();
    void ignoresBinaryFramesAndKeepsConnection();
    void answersUndecodableFrameAsUnknown();
    void logsEachFrameWithItsSizeInBytes();
    void closesConnectionOnOversizedMessage();
    void softResetDropsConnectionsAndKeepsListening();
    void routerAnswersPageCommandsWithoutBrowser();
    void capsConnections();
    void knowsTheUserOfALoopbackPeer();
    void reclaimsBusyPortOnce_data();
    void reclaimsBusyPortOnce();
    void provesItKnowsTheTokenBeforeTheHandshake_data();
    void provesItKnowsTheTokenBeforeTheHandshake();

private:
    BridgeTestClient* connectedClient();

    QTemporaryDir* m_dir = nullptr;
    BrowserBridgeServer* m_server = nullptr;
    HoldingDelegate* m_delegate = nullptr;
};

void TestBridgeServer::init()
{
    m_dir = new QTemporaryDir;
    m_server = new BrowserBridgeServer;
    m_server->setListenPort(0);
    m_server->setTokenPath(m_dir->filePath(".velmo/bridge-token"));
    m_delegate = new HoldingDelegate;
    m_server->setDelegate(m_delegate);
    m_server->start(false);
    QVERIFY(m_server->isRunning());
    QVERIFY(m_server->port() != 0);
}

void TestBridgeServer::cleanup()
{
    delete m_server;
    delete m_delegate;
    delete m_dir;
}

BridgeTestClient* TestBridgeServer::connectedClient()
{
    auto* client = new BridgeTestClient;
    client->setParent(m_server);
    if (!client->open(QStringLiteral("[::1]"), m_server->port(), readToken(*m_server)))
        return nullptr;
    return client;
}

void TestBridgeServer::writesFreshPrivateTokenAtEachStart()
{
    const QByteArray first = readToken(*m_server);
    QCOMPARE(first.size(), 64);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(m_server->tokenPath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(m_dir->filePath(".velmo")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);

    m_server->stop();
    m_server->start(false);
    QVERIFY(m_server->isRunning());
    QVERIFY(readToken(*m_server) != first);
}

void TestBridgeServer::refusesHandshakes_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QByteArray>("wrongToken");
    QTest::addColumn<QByteArray>("origin");
    QTest::newRow("no token") << false << QByteArray() << QByteArray();
    QTest::newRow("wrong token") << false << QByteArray(64, 'a') << QByteArray();
    QTest::newRow("token with an Origin header") << true << QByteArray() << QByteArray("https://evil.example");
    QTest::newRow("token with a null Origin") << true << QByteArray() << QByteArray("null");
}

void TestBridgeServer::refusesHandshakes()
{
    QFETCH(bool, withToken);
    QFETCH(QByteArray, wrongToken);
    QFETCH(QByteArray, origin);
    BridgeTestClient client;
    const QByteArray token = withToken ? readToken(*m_server) : wrongToken;
    QVERIFY(!client.open(QStringLiteral("[::1]"), m_server->port(), token, origin));
    QVERIFY(!client.everConnected);
    QCOMPARE(m_server->connectionCount(), 0);

    // The listener is unharmed: a proper client still gets in.
    QVERIFY(connectedClient());
}

void TestBridgeServer::refusesIpv4Loopback()
{
    BridgeTestClient client;
    QVERIFY(!client.open(QStringLiteral("127.0.0.1"), m_server->port(), readToken(*m_server)));
    QVERIFY(!client.everConnected);
}

void TestBridgeServer::answersOutOfOrderRequestsByTheirIds()
{
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    for (const char* id : {"a", "b", "c"})
        client->send(request(id));
    QTRY_COMPARE(m_delegate->messages.size(), 3);

    // The delegate answers the last request first.
    for (auto it = m_delegate->messages.crbegin(); it != m_delegate->messages.crend(); ++it)
        m_server->sendResponse(BrowserResponse::succeeded(*it, ResponseData::jsResult(it->id)));
    QVERIFY(client->waitForReplies(3));
    QStringList ids;
    for (const QJsonObject& reply : client->replies) {
        ids.append(reply.value("id").toString());
        QCOMPARE(reply.value("data").toObject().value("data").toObject().value("result").toString(), ids.last());
    }
    QCOMPARE(ids, QStringList({"c", "b", "a"}));

    // Each request is answered once: a second reply has nowhere to go.
    m_server->sendResponse(BrowserResponse::succeeded(m_delegate->messages.first(), std::nullopt));
    QTest::qWait(100);
    QCOMPARE(client->replies.size(), 3);
}

void TestBridgeServer::routesSameIdFromTwoConnectionsToEach()
{
    BridgeTestClient* first = connectedClient();
    BridgeTestClient* second = connectedClient();
    QVERIFY(first && second);
    first->send(request("same"));
    QTRY_COMPARE(m_delegate->messages.size(), 1);
    second->send(request("same"));
    QTRY_COMPARE(m_delegate->messages.size(), 2);

    m_server->sendResponse(BrowserResponse::succeeded(m_delegate->messages.at(0), ResponseData::jsResult("first")));
    m_server->sendResponse(BrowserResponse::succeeded(m_delegate->messages.at(1), ResponseData::jsResult("second")));
    QVERIFY(first->waitForReplies(1));
    QVERIFY(second->waitForReplies(1));
    QCOMPARE(first->replies.first().value("data").toObject().value("data").toObject().value("result").toString(), "first");
    QCOMPARE(second->replies.first().value("data").toObject().value("data").toObject().value("result").toString(), "second");
}

void TestBridgeServer::ignoresBinaryFramesAndKeepsConnection()
{
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    client->socket.sendBinaryMessage(request("bin"));
    client->send(request("text"));
    QTRY_COMPARE(m_delegate->messages.size(), 1);
    QCOMPARE(m_delegate->messages.first().id, QStringLiteral("text"));
    QCOMPARE(client->socket.state(), QAbstractSocket::ConnectedState);
}

void TestBridgeServer::answersUndecodableFrameAsUnknown()
{
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    client->send(R"({"command":{"command":"close"}})");
    QVERIFY(client->waitForReplies(1));
    const QJsonObject reply = client->replies.first();
    QCOMPARE(reply.value("id").toString(), QStringLiteral("unknown"));
    QCOMPARE(reply.value("success").toBool(true), false);
    QVERIFY(reply.value("error").toString().startsWith("Invalid message format: "));
    QVERIFY(!reply.contains("data"));
    QVERIFY(m_delegate->messages.isEmpty());
}

void TestBridgeServer::logsEachFrameWithItsSizeInBytes()
{
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    InfoLines info;
    const QByteArray frame = request("caf\xc3\xa9");
    client->send(frame);
    QTRY_COMPARE(m_delegate->messages.size(), 1);
    // 49 bytes of UTF-8 for 48 characters.
    QCOMPARE(info.lines(), QStringList{QStringLiteral("[Browser] bridge: Received message (49 bytes)")});
}

void TestBridgeServer::closesConnectionOnOversizedMessage()
{
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    QByteArray huge = request("big", R"({"command":"execute_js","params":{"script":"SCRIPT"}})");
    huge.replace("SCRIPT", QByteArray(BrowserBridgeServer::kMaxMessageBytes, 'x'));
    client->send(huge);
    QTRY_VERIFY_WITH_TIMEOUT(client->socket.state() == QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(m_delegate->messages.isEmpty());
    QTRY_COMPARE(m_server->connectionCount(), 0);
    QVERIFY(connectedClient());
}

void TestBridgeServer::softResetDropsConnectionsAndKeepsListening()
{
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    client->send(request("pending"));
    QTRY_COMPARE(m_delegate->messages.size(), 1);

    m_server->softReset();
    QTRY_VERIFY(client->socket.state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(m_server->connectionCount(), 0);
    QVERIFY(m_server->isRunning());
    QTRY_VERIFY(!m_delegate->connectionStates.isEmpty() && !m_delegate->connectionStates.last());

    // The reply of the command that was running has no connection any more.
    BridgeTestClient* again = connectedClient();
    QVERIFY(again);
    again->send(request("again"));
    QTRY_COMPARE(m_delegate->messages.size(), 2);
    m_server->sendResponse(BrowserResponse::succeeded(m_delegate->messages.first(), std::nullopt));
    // Its own reply comes after on the same socket: a stray one would be read first.
    m_server->sendResponse(BrowserResponse::succeeded(m_delegate->messages.last(), std::nullopt));
    QVERIFY2(again->waitForReplies(1), "the command after the reset was never answered");
    QVERIFY2(again->replies.first().value("id").toString() == "again",
             "the new connection was sent the reply of a command from before the reset");
}

void TestBridgeServer::routerAnswersPageCommandsWithoutBrowser()
{
    BridgeCommandRouter router(m_server);
    router.setMemoryHandler([](const MemoryCommand& command, const std::optional<QString>& agentId,
                               const std::optional<QString>&) {
        return MemoryResultData{QStringLiteral("ok"), QStringLiteral("{\"agent\":\"%1\",\"op\":\"%2\"}")
                                                          .arg(agentId.value_or("system"), rawValue(command.op))};
    });
    m_server->setDelegate(&router);
    BridgeTestClient* client = connectedClient();
    QVERIFY(client);
    client->send(request("page", R"({"command":"navigate","params":{"url":"https://a.example"}})"));
    client->send(request("mem", R"({"command":"memory","params":{"op":"get_meta_ontology"}})"));
    QVERIFY(client->waitForReplies(2));
    QCOMPARE(client->replies.at(0), QJsonObject({{"id", "page"}, {"success", false}, {"error", "WebView not ready"}}));
    const QJsonObject memory = client->replies.at(1);
    QCOMPARE(memory.value("success").toBool(), true);
    QCOMPARE(memory.value("data").toObject().value("data").toObject().value("payload").toString(),
             QStringLiteral("{\"agent\":\"system\",\"op\":\"get_meta_ontology\"}"));
}

void TestBridgeServer::capsConnections()
{
    QList<BridgeTestClient*> clients;
    for (int i = 0; i < BrowserBridgeServer::kMaxConnections; ++i) {
        BridgeTestClient* client = connectedClient();
        QVERIFY(client);
        clients.append(client);
    }
    BridgeTestClient extra;
    QVERIFY(!extra.open(QStringLiteral("[::1]"), m_server->port(), readToken(*m_server)));
    QCOMPARE(m_server->connectionCount(), BrowserBridgeServer::kMaxConnections);

    delete clients.takeLast();
    QTRY_COMPARE(m_server->connectionCount(), BrowserBridgeServer::kMaxConnections - 1);
    QVERIFY(connectedClient());
}

// The kernel names the user of each end of a loopback connection; a port no
// connection uses names nobody.
void TestBridgeServer::knowsTheUserOfALoopbackPeer()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHostIPv6, 0));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHostIPv6, listener.serverPort());
    QVERIFY(peer.waitForConnected(5000));
    QCOMPARE(loopbackPeerUid(peer.localPort(), listener.serverPort()), std::optional<uid_t>(::getuid()));
    QCOMPARE(loopbackPeerUid(peer.localPort(), quint16(listener.serverPort() + 1)), std::nullopt);

    // A peer that closed before the lookup: the kernel keeps its end a while
    // for no process, and that end names no user (not root's uid 0).
    QVERIFY(listener.waitForNewConnection(5000));
    const quint16 closedPort = peer.localPort();
    peer.disconnectFromHost();
    QVERIFY(peer.state() == QAbstractSocket::UnconnectedState || peer.waitForDisconnected(5000));
    const std::optional<uid_t> closedUid = loopbackPeerUid(closedPort, listener.serverPort());
    QVERIFY2(!closedUid, qPrintable(QStringLiteral("a connection its peer had closed was named uid %1's, which the kernel "
        "gives every end no process holds: the bridge would refuse it as a process of another user (uid %1)").arg(closedUid.value_or(0))));
}

void TestBridgeServer::reclaimsBusyPortOnce_data()
{
    QTest::addColumn<bool>("autoReclaim");
    QTest::addColumn<bool>("reclaimFrees");
    QTest::addColumn<int>("expectedCalls");
    QTest::addColumn<bool>("expectedRunning");
    QTest::newRow("reclaim off") << false << false << 0 << false;
    QTest::newRow("foreign holder") << true << false << 1 << false;
    QTest::newRow("stale copy freed") << true << true << 1 << true;
}

void TestBridgeServer::reclaimsBusyPortOnce()
{
    QFETCH(bool, autoReclaim);
    QFETCH(bool, reclaimFrees);
    QFETCH(int, expectedCalls);
    QFETCH(bool, expectedRunning);

    auto* holder = new QTcpServer(this);
    QVERIFY(holder->listen(QHostAddress::LocalHostIPv6, 0));
    const quint16 busy = holder->serverPort();

    BrowserBridgeServer server;
    server.setTokenPath(m_dir->filePath(".velmo/bridge-token"));
    server.setListenPort(busy);
    int calls = 0;
    server.setPortReclaimer([&](quint16 port) {
        ++calls;
        if (port != busy || !reclaimFrees)
            return false;
        delete holder;
        return true;
    });
    server.start(autoReclaim);
    QCOMPARE(calls, expectedCalls);
    QCOMPARE(server.isRunning(), expectedRunning);
    QCOMPARE(server.port(), expectedRunning ? busy : quint16(0));
    // A port another process keeps is said in words, naming the port.
    QCOMPARE(server.startError().has_value(), !expectedRunning);
    if (!expectedRunning) {
        QCOMPARE(*server.startError(), BridgeStartError::portHeld);
        QVERIFY(server.startErrorText().contains(QStringLiteral("port %1 is held by another process").arg(busy)));
    }
    if (!reclaimFrees)
        delete holder;
}

// Raw requests on one connection, and the status line of each answer.
void TestBridgeServer::provesItKnowsTheTokenBeforeTheHandshake_data()
{
    const QByteArray nonce(64, 'e');
    const QByteArray proofAsk = "GET /velmo-bridge-proof HTTP/1.1\r\nHost: [::1]\r\nX-Velmo-Nonce: " + nonce + "\r\n\r\n";
    QTest::addColumn<QByteArrayList>("requests"); // "<token>" stands for the bridge's token
    QTest::addColumn<QByteArrayList>("statusLines");
    const QByteArray upgrade = "GET / HTTP/1.1\r\nHost: [::1]\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                               "X-Velmo-Token: <token>\r\n\r\n";
    QTest::newRow("proof, then the handshake on the same connection")
        << QByteArrayList{proofAsk, upgrade} << QByteArrayList{"HTTP/1.1 200 OK", "HTTP/1.1 101 Switching Protocols"};
    QTest::newRow("proof asked with the handshake in one write")
        << QByteArrayList{proofAsk + upgrade} << QByteArrayList{"HTTP/1.1 200 OK", "HTTP/1.1 101 Switching Protocols"};
    QTest::newRow("a nonce that is not 64 hex digits")
        << QByteArrayList{"GET /velmo-bridge-proof HTTP/1.1\r\nX-Velmo-Nonce: 12zz\r\n\r\n"} << QByteArrayList{"HTTP/1.1 400 Bad Request"};
    QTest::newRow("a second proof on one connection")
        << QByteArrayList{proofAsk, proofAsk} << QByteArrayList{"HTTP/1.1 200 OK", "HTTP/1.1 400 Bad Request"};
    QTest::newRow("a proof asked with an Origin")
        << QByteArrayList{"GET /velmo-bridge-proof HTTP/1.1\r\nOrigin: http://a.example\r\nX-Velmo-Nonce: " + nonce + "\r\n\r\n"}
        << QByteArrayList{"HTTP/1.1 403 Forbidden"};
    QTest::newRow("a proof does not stand in for the token")
        << QByteArrayList{proofAsk, QByteArray(upgrade).replace("X-Velmo-Token: <token>\r\n", "")}
        << QByteArrayList{"HTTP/1.1 200 OK", "HTTP/1.1 401 Unauthorized"};
}

void TestBridgeServer::provesItKnowsTheTokenBeforeTheHandshake()
{
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArrayList, statusLines);
    const QByteArray token = readToken(*m_server);
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHostIPv6, m_server->port());
    QVERIFY(raw.waitForConnected(3000));
    QByteArray received;
    const auto headsReceived = [&] { return received.count("\r\n\r\n"); };
    for (qsizetype i = 0; i < requests.size(); ++i) {
        raw.write(QByteArray(requests.at(i)).replace("<token>", token));
        const qsizetype wanted = i + 1 == requests.size() ? statusLines.size() : i + 1;
        QVERIFY2(QTest::qWaitFor([&] { received += raw.readAll(); return headsReceived() >= wanted; }, 5000), received.constData());
    }
    QByteArrayList heads = received.split('\n');
    QByteArrayList statuses;
    for (const QByteArray& line : std::as_const(heads)) {
        if (line.startsWith("HTTP/1.1 "))
            statuses << line.trimmed();
    }
    QCOMPARE(statuses, statusLines);
    // The proof is the token's HMAC over the nonce, and nothing a client could replay as the token.
    if (statusLines.first() == "HTTP/1.1 200 OK") {
        const QByteArray expected = QMessageAuthenticationCode::hash("velmo-bridge-proof:" + QByteArray(64, 'e'), token,
                                                                     QCryptographicHash::Sha256).toHex();
        QVERIFY2(received.contains("X-Velmo-Proof: " + expected + "\r\n"), received.constData());
        QVERIFY(!received.contains(token));
    }
}

VELMO_TEST_MAIN(TestBridgeServer)
#include "tst_bridge_server.moc"
