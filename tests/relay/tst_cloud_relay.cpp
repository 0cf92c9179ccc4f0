// The cloud relay client against a fake relay on the loopback: registration
// and resumption, the saved room, a phone's signed requests through the room,
// the watch on the line, reconnection and a relay that misbehaves.
#include "FakeCloudRelay.h"
#include "FakeRelayLinks.h"
#include "PhoneKey.h"
#include "core/SettingsStore.h"
#include "platform/SecretStore.h"
#include "relay/CloudRelayClient.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRelayHandler.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

namespace {

const QString kRoom = QStringLiteral("room-1");

// The desktop side: settings, the secret store, the handler and the client.
struct Desktop {
    explicit Desktop(const QString& relayUrl)
        : settings(dir.filePath("settings.json")), secrets(dir.path(), false), allowlist(settings), handler(&links, &allowlist)
    {
        allowlist.load();
        handler.setApprover([this](const DeviceApprovalRequest&, std::function<void(bool)> answer) {
            QTimer::singleShot(approvalDelayMs, &handler, [answer] { answer(true); });
        });
        handler.setClock([this] { return now; });
    }

    CloudRelayClient& client(const QString& relayUrl)
    {
        if (!cloud) {
            cloud = std::make_unique<CloudRelayClient>(*CloudRelayClient::endpointFor(relayUrl), settings, secrets);
            cloud->setHandler(&handler);
            cloud->setTiming({200, 100, 1});
        }
        return *cloud;
    }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets;
    DeviceAllowlist allowlist;
    FakeRelayLinks links;
    MobileRelayHandler handler;
    std::unique_ptr<CloudRelayClient> cloud;
    QDateTime now{QDate(2025, 3, 1), QTime(9, 30), Qt::UTC};
    int approvalDelayMs = 0;
};

QJsonObject rpc(const QString& method, const QString& id, const QJsonObject& params = {})
{
    QJsonObject request{{"jsonrpc", "2.0"}, {"method", method}, {"id", id}};
    if (!params.isEmpty())
        request.insert("params", params);
    return request;
}

QJsonObject signedRpc(const PhoneKey& key, const QString& deviceId, const QString& method, const QString& id, const QString& ts,
                      const QJsonObject& params = {})
{
    QJsonObject request = rpc(method, id, params);
    request.insert("_ts", ts);
    request.insert("_deviceId", deviceId);
    request.insert("_sig", key.sign(method + "\n" + id + "\n" + ts));
    return request;
}

// Connects, registers and pairs the room; the relay's frames are the fake's.
void pairRoom(Desktop& desktop, FakeCloudRelay& relay)
{
    desktop.client(relay.url()).connectRelay();
    QVERIFY(relay.waitForFrames("register", 1));
    relay.send({{"type", "registered"}, {"code", "ABC123"}});
    QTRY_COMPARE(desktop.cloud->state(), CloudRelayClient::State::waitingForMobile);
    relay.send({{"type", "paired"}, {"roomToken", kRoom}});
    QTRY_COMPARE(desktop.cloud->state(), CloudRelayClient::State::paired);
}

// The phone authenticates through the room and the user approves its key.
void authenticatePhone(FakeCloudRelay& relay, const PhoneKey& key, const QString& deviceId)
{
    relay.forward(rpc("auth.handshake", "h-" + deviceId, {{"deviceId", deviceId}, {"publicKey", key.publicKeyBase64()}}), kRoom);
    const QString challenge = relay.waitForAnswer("h-" + deviceId).value("result").toObject().value("challenge").toString();
    QVERIFY(!challenge.isEmpty());
    relay.forward(rpc("auth.verify", "v-" + deviceId, {{"deviceId", deviceId}, {"challenge", challenge}, {"signature", key.sign(challenge)}}),
                  kRoom);
    QVERIFY(!relay.waitForAnswer("v-" + deviceId).contains("error"));
}

} // namespace

class TestCloudRelay : public QObject {
    Q_OBJECT
private slots:
    void endpointMustBeSecure_data();
    void endpointMustBeSecure();
    void registersThenPairsAndKeepsTheRoomOutOfSettings();
    void resumesTheSavedRoomThenRegistersWhenRefused();
    void requestTimestamps_data();
    void requestTimestamps();
    void requestIdsAreOncePerDevice();
    void slowRequestsAreAnsweredOutOfOrder();
    void givesUpThenRetryStartsOver();
    void lostPongsReconnect();
    void misbehavingRelay();
    void connectActsOnlyWhenIdleAndDeactivateForgetsTheRoom();
    void forgetsThePhoneWhenTheRoomChanges_data();
    void forgetsThePhoneWhenTheRoomChanges();
    void capsIncomingMessages();
    void boundsTheRequestsThatWait();
};

void TestCloudRelay::endpointMustBeSecure_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("wss") << "wss://relay.example.com" << "wss://relay.example.com/api/v1/velmo/relay";
    QTest::newRow("wss with path") << "wss://relay.example.com/api/v1/velmo/relay" << "wss://relay.example.com/api/v1/velmo/relay";
    QTest::newRow("ws loopback") << "ws://127.0.0.1:4000" << "ws://127.0.0.1:4000/api/v1/velmo/relay";
    QTest::newRow("ws localhost") << "ws://localhost:4000" << "ws://localhost:4000/api/v1/velmo/relay";
    QTest::newRow("ws remote") << "ws://relay.example.com" << "";
    QTest::newRow("ws lookalike") << "ws://127.0.0.1.example.com" << "";
    QTest::newRow("https") << "https://relay.example.com" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCloudRelay::endpointMustBeSecure()
{
    QFETCH(QString, configured);
    QFETCH(QString, endpoint);
    const auto url = CloudRelayClient::endpointFor(configured);
    QCOMPARE(url ? url->toString() : QString(), endpoint);
}

void TestCloudRelay::registersThenPairsAndKeepsTheRoomOutOfSettings()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    // An older build left its room in the settings file.
    desktop.settings.setValue("CloudRelayRoomToken", "old-room");
    CloudRelayClient& client = desktop.client(relay.url());
    QVERIFY(!desktop.settings.contains("CloudRelayRoomToken"));
    QCOMPARE(desktop.secrets.read("CloudRelayRoomToken"), std::optional<QString>("old-room"));
    QCOMPARE(client.deviceId().size(), 36);
    QCOMPARE(desktop.settings.stringValue("CloudRelayDeviceId"), client.deviceId());
    desktop.secrets.remove("CloudRelayRoomToken");

    pairRoom(desktop, relay);
    QCOMPARE(relay.paths.first(), QStringLiteral("/api/v1/velmo/relay"));
    QCOMPARE(relay.frames.first(), (QJsonObject{{"type", "register"}, {"deviceId", client.deviceId()}}));
    QCOMPARE(desktop.secrets.read("CloudRelayRoomToken"), std::optional<QString>(kRoom));
    QFile file(desktop.settings.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(kRoom.toUtf8()));

    // A phone that has not authenticated gets no live updates; one that has does.
    emit desktop.handler.notify(MobileRPCNotification{"theme.changed", QJsonObject{{"layoutStyle", "matrix"}}});
    PhoneKey key;
    authenticatePhone(relay, key, "PHONE-1");
    emit desktop.handler.notify(MobileRPCNotification{"theme.changed", QJsonObject{{"layoutStyle", "matrix"}}});
    QTRY_COMPARE(relay.framesOfType("message").size(), 3);
    QCOMPARE(relay.framesOfType("message").last().value("payload").toObject().value("method").toString(), "theme.changed");
    QCOMPARE(relay.framesOfType("message").last().value("roomToken").toString(), kRoom);

    relay.send({{"type", "peer_disconnected"}});
    QTRY_COMPARE(client.state(), CloudRelayClient::State::peerOffline);
    QVERIFY(!desktop.handler.isAuthenticated("cloud-relay"));
    relay.send({{"type", "peer_reconnected"}});
    QTRY_COMPARE(client.state(), CloudRelayClient::State::paired);
}

void TestCloudRelay::resumesTheSavedRoomThenRegistersWhenRefused()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    desktop.secrets.store("CloudRelayRoomToken", kRoom);
    CloudRelayClient& client = desktop.client(relay.url());
    QVERIFY(client.hasSavedRoom());
    client.connectRelay();
    QVERIFY(relay.waitForFrames("reconnect", 1));
    QCOMPARE(relay.frames.first(), (QJsonObject{{"type", "reconnect"}, {"roomToken", kRoom}, {"deviceId", client.deviceId()}}));

    relay.send({{"type", "error"}, {"error", "Room not found"}});
    QVERIFY(relay.waitForFrames("register", 1));
    QCOMPARE(relay.connections, 1); // the same socket
    QCOMPARE(client.state(), CloudRelayClient::State::connecting);
    QVERIFY(!desktop.secrets.read("CloudRelayRoomToken"));
    relay.send({{"type", "registered"}, {"code", "XYZ789"}});
    QTRY_COMPARE(client.pairingCode(), QStringLiteral("XYZ789"));

    // Now an error is just shown: no reconnect.
    relay.send({{"type", "error"}});
    QTRY_COMPARE(client.errorText(), QStringLiteral("Unknown relay error"));
    QVERIFY(!client.isReconnecting());
}

void TestCloudRelay::requestTimestamps_data()
{
    QTest::addColumn<QString>("ts");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("59 s old") << "2025-03-01T09:29:01Z" << true;
    QTest::newRow("59 s ahead") << "2025-03-01T09:30:59Z" << true;
    QTest::newRow("60 s old") << "2025-03-01T09:29:00Z" << false;
    QTest::newRow("fraction") << "2025-03-01T09:30:00.5Z" << false;
    QTest::newRow("no zone") << "2025-03-01T09:30:00" << false;
    QTest::newRow("other zone") << "2025-03-01T10:30:30+01:00" << true;
}

void TestCloudRelay::requestTimestamps()
{
    QFETCH(QString, ts);
    QFETCH(bool, accepted);
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    pairRoom(desktop, relay);
    PhoneKey key;
    authenticatePhone(relay, key, "PHONE-1");
    relay.forward(signedRpc(key, "PHONE-1", "agent.list", "r1", ts), kRoom);
    const QJsonObject answer = relay.waitForAnswer("r1");
    QVERIFY(!answer.isEmpty());
    QCOMPARE(!answer.contains("error"), accepted);
    if (!accepted)
        QCOMPARE(answer.value("error").toObject().value("message").toString(), "Message timestamp expired");
}

void TestCloudRelay::requestIdsAreOncePerDevice()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    pairRoom(desktop, relay);
    PhoneKey first, second;
    authenticatePhone(relay, first, "PHONE-1");
    authenticatePhone(relay, second, "PHONE-2");
    const QString ts = "2025-03-01T09:30:00Z";
    relay.forward(signedRpc(first, "PHONE-1", "agent.list", "7", ts), kRoom);
    QTRY_COMPARE(relay.answerOrder().count("7"), 1);
    relay.forward(signedRpc(first, "PHONE-1", "agent.list", "7", ts), kRoom);
    QTRY_COMPARE(relay.answerOrder().count("7"), 2);
    relay.forward(signedRpc(second, "PHONE-2", "agent.list", "7", ts), kRoom);
    QTRY_COMPARE(relay.answerOrder().count("7"), 3);
    QList<QJsonObject> answers;
    for (const QJsonObject& frame : relay.framesOfType("message"))
        if (frame.value("payload").toObject().value("id").toString() == "7")
            answers.append(frame.value("payload").toObject());
    QVERIFY(!answers[0].contains("error"));
    QCOMPARE(answers[1].value("error").toObject().value("message").toString(), "Duplicate request");
    QVERIFY(!answers[2].contains("error"));
}

void TestCloudRelay::slowRequestsAreAnsweredOutOfOrder()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    pairRoom(desktop, relay);
    PhoneKey key;
    desktop.approvalDelayMs = 300; // the user takes a moment to approve
    relay.forward(rpc("auth.handshake", "h", {{"deviceId", "PHONE-1"}, {"publicKey", key.publicKeyBase64()}}), kRoom);
    const QString challenge = relay.waitForAnswer("h").value("result").toObject().value("challenge").toString();
    relay.forward(rpc("auth.verify", "slow", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", key.sign(challenge)}}), kRoom);
    relay.forward(rpc("connection.ping", "quick"), kRoom);
    relay.forward(QJsonObject{{"not", "a request"}}, kRoom); // dropped, unanswered
    QTRY_COMPARE(relay.answerOrder(), (QStringList{"h", "quick", "slow"}));
    QCOMPARE(relay.answer("slow")->value("result").toObject().value("verified").toBool(), true);
    QCOMPARE(desktop.cloud->requestsInFlight(), 0);
}

void TestCloudRelay::givesUpThenRetryStartsOver()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    const quint16 port = relay.port();
    const QString url = relay.url();
    relay.close(); // nothing listens: every attempt fails
    Desktop desktop(url);
    CloudRelayClient& client = desktop.client(url);
    QSignalSpy changes(&client, &CloudRelayClient::reconnectChanged);
    client.connectRelay();
    // Ten attempts (1, 2, 4 ... 60 units of 1 ms), then the eleventh failure gives up.
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == CloudRelayClient::State::error && !client.isReconnecting()
                                 && client.reconnectAttempts() == 0 && changes.size() > 10,
                             10000);
    QCOMPARE(client.currentReconnectAttempt(), 0);
    // The failure names the relay's host and why the line failed.
    QCOMPARE(client.errorText(), QStringLiteral("Cannot reach the relay at 127.0.0.1: Connection refused"));

    QVERIFY(relay.listen(port));
    client.connectRelay(); // Retry
    QTRY_COMPARE(client.state(), CloudRelayClient::State::connecting);
    QVERIFY(relay.waitForFrames("register", 1));
    relay.send({{"type", "registered"}, {"code", "R3TRY1"}});
    QTRY_COMPARE(client.state(), CloudRelayClient::State::waitingForMobile);
}

void TestCloudRelay::lostPongsReconnect()
{
    SilentRelay relay;
    Desktop desktop(relay.url());
    CloudRelayClient& client = desktop.client(relay.url());
    client.setTiming({50, 40, 1000}); // the first reconnect waits 1 s
    client.connectRelay();
    QTRY_COMPARE(relay.connections, 1);
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), CloudRelayClient::State::error, 3000);
    QCOMPARE(client.errorText(), QStringLiteral("Cannot reach the relay at 127.0.0.1: it stopped answering pings"));
    QVERIFY(client.isReconnecting());
    QCOMPARE(client.currentReconnectAttempt(), 1);
    // The line given up is the client's no more: the relay ending it
    // meanwhile is no second loss that would count another attempt.
    for (QTcpSocket* line : relay.server.findChildren<QTcpSocket*>())
        line->abort();
    QTRY_COMPARE_WITH_TIMEOUT(relay.connections, 2, 5000);
    QCOMPARE(client.currentReconnectAttempt(), 1);

    // A relay that answers pings keeps the line up past several ping periods.
    FakeCloudRelay live;
    QVERIFY(live.listen());
    Desktop other(live.url());
    other.client(live.url()).setTiming({50, 40, 1000});
    other.cloud->connectRelay();
    QVERIFY(live.waitForFrames("register", 1));
    QTest::qWait(400);
    QCOMPARE(other.cloud->state(), CloudRelayClient::State::connecting);
    QCOMPARE(live.connections, 1);
}

void TestCloudRelay::misbehavingRelay()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    CloudRelayClient& client = desktop.client(relay.url());
    client.connectRelay();
    QVERIFY(relay.waitForFrames("register", 1));
    // Paired before registered: the room is taken as given.
    relay.send({{"type", "paired"}, {"roomToken", kRoom}});
    QTRY_COMPARE(client.state(), CloudRelayClient::State::paired);

    relay.send({{"type", "surprise"}, {"code", "1"}});
    relay.sendText("[1,2,3]");
    relay.sendText("not json");
    relay.sendBinary(QByteArray("\xff\xfe\x00", 3));
    relay.send({{"type", "registered"}, {"code", 42}}); // no text code: nothing changes
    relay.send({{"type", "peer_disconnected"}, {"roomToken", "another-room"}}); // not our room
    // A binary frame holding UTF-8 JSON is read like text.
    relay.sendBinary(QJsonDocument(QJsonObject{{"type", "message"}, {"roomToken", kRoom}, {"payload", rpc("connection.ping", "b")}})
                         .toJson(QJsonDocument::Compact));
    QVERIFY(!relay.waitForAnswer("b").isEmpty());
    QCOMPARE(client.state(), CloudRelayClient::State::paired);

    // An abnormal close: the relay drops the line without a close frame.
    relay.desktop->abort();
    QTRY_COMPARE(client.state(), CloudRelayClient::State::error);
    QTRY_COMPARE(relay.connections, 2);
    QVERIFY(relay.waitForFrames("reconnect", 1)); // the room is resumed
    QCOMPARE(relay.framesOfType("reconnect").first().value("roomToken").toString(), kRoom);
    QCOMPARE(client.reconnectAttempts(), 1);
    relay.send({{"type", "peer_reconnected"}});
    QTRY_COMPARE(client.state(), CloudRelayClient::State::paired);
    QCOMPARE(client.reconnectAttempts(), 0); // any frame proves the line
}

void TestCloudRelay::connectActsOnlyWhenIdleAndDeactivateForgetsTheRoom()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    pairRoom(desktop, relay);
    CloudRelayClient& client = *desktop.cloud;
    client.connectRelay(); // paired: nothing happens
    QTest::qWait(50);
    QCOMPARE(relay.connections, 1);

    client.disconnectRelay();
    QCOMPARE(client.state(), CloudRelayClient::State::disconnected);
    QVERIFY(client.hasSavedRoom());
    const QString device = client.deviceId();
    client.deactivate();
    QVERIFY(!client.hasSavedRoom());
    client.connectRelay();
    QTRY_COMPARE(relay.connections, 2);
    QVERIFY(relay.waitForFrames("register", 2));
    QCOMPARE(relay.frames.last().value("deviceId").toString(), device);
    QVERIFY(relay.framesOfType("reconnect").isEmpty());
}

void TestCloudRelay::forgetsThePhoneWhenTheRoomChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("Disconnect") << "disconnect";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("refused resumption") << "refused";
    QTest::newRow("new pairing") << "paired";
}

// Whoever is in the room after the change has not signed in: no live update
// reaches it before its own handshake, and it can pair and sign in again.
void TestCloudRelay::forgetsThePhoneWhenTheRoomChanges()
{
    QFETCH(QString, change);
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    pairRoom(desktop, relay);
    CloudRelayClient& client = *desktop.cloud;
    PhoneKey key;
    authenticatePhone(relay, key, "PHONE-1");
    QVERIFY(desktop.handler.isAuthenticated("cloud-relay"));

    QString room = kRoom;
    if (change == "disconnect" || change == "cancel") {
        change == "disconnect" ? client.disconnectRelay() : client.deactivate();
        client.connectRelay();
        QTRY_COMPARE(relay.connections, 2);
        QVERIFY(relay.waitForFrames(change == "disconnect" ? "reconnect" : "register", change == "disconnect" ? 1 : 2));
        if (change == "disconnect") {
            relay.send({{"type", "peer_reconnected"}, {"roomToken", kRoom}});
            QTRY_COMPARE(client.state(), CloudRelayClient::State::paired);
        }
    } else if (change == "refused") {
        relay.desktop->abort(); // the line drops; the saved room is resumed
        QVERIFY(relay.waitForFrames("reconnect", 1));
        QVERIFY(desktop.handler.isAuthenticated("cloud-relay"));
        relay.send({{"type", "error"}, {"error", "Room not found"}});
        QVERIFY(relay.waitForFrames("register", 2));
    }
    if (change != "disconnect") {
        room = QStringLiteral("room-2");
        relay.send({{"type", "paired"}, {"roomToken", room}});
        QTRY_COMPARE(desktop.secrets.read("CloudRelayRoomToken"), std::optional<QString>(room));
        QCOMPARE(client.state(), CloudRelayClient::State::paired);
    }
    QVERIFY(!desktop.handler.isAuthenticated("cloud-relay"));
    const qsizetype sent = relay.framesOfType("message").size();
    emit desktop.handler.notify(MobileRPCNotification{"theme.changed", QJsonObject{{"layoutStyle", "matrix"}}});
    QTest::qWait(100);
    QCOMPARE(relay.framesOfType("message").size(), sent);

    // The next phone signs in through the room like the first did.
    const PhoneKey next;
    relay.forward(rpc("auth.handshake", "h2", {{"deviceId", "PHONE-2"}, {"publicKey", next.publicKeyBase64()}}), room);
    const QString challenge = relay.waitForAnswer("h2").value("result").toObject().value("challenge").toString();
    relay.forward(rpc("auth.verify", "v2", {{"deviceId", "PHONE-2"}, {"challenge", challenge}, {"signature", next.sign(challenge)}}),
                  room);
    QVERIFY(!relay.waitForAnswer("v2").contains("error"));
    QVERIFY(desktop.handler.isAuthenticated("cloud-relay"));
}

// A phone's message over 4 MiB is refused in words by its id; one past the
// transport's bound closes the line (1009) instead of being read.
void TestCloudRelay::capsIncomingMessages()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    // Megabytes take longer than the tests' 100 ms pong on a loaded machine: the
    // pings keep their own pace here, so only a message's size can end the line.
    desktop.client(relay.url()).setTiming({30000, 10000, 1});
    pairRoom(desktop, relay);
    relay.forward(rpc("connection.ping", "big", {{"text", QString(5 * 1024 * 1024, QLatin1Char('a'))}}), kRoom);
    const QJsonObject refused = relay.waitForAnswer("big", 20000);
    QCOMPARE(refused.value("error").toObject().value("code").toInt(), RelayError::invalidRequest);
    QCOMPARE(refused.value("error").toObject().value("message").toString(),
        QStringLiteral("The message is 5.3 MB; a message can be 4.2 MB at most."));
    QCOMPARE(desktop.cloud->state(), CloudRelayClient::State::paired);
    QWebSocket* line = relay.desktop;
    QSignalSpy closed(line, &QWebSocket::disconnected);
    relay.sendText(QString(kMaxTransportBytes + 1, QLatin1Char('a')));
    QVERIFY(closed.wait(10000));
    QCOMPARE(line->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QTRY_COMPARE(desktop.cloud->state(), CloudRelayClient::State::error);
    QTRY_COMPARE(relay.connections, 2); // and the room is resumed on a new line
}

// Past the requests in flight only a bounded number wait; the rest are
// answered at once, and every waiting one is answered once the slow ones end.
void TestCloudRelay::boundsTheRequestsThatWait()
{
    FakeCloudRelay relay;
    QVERIFY(relay.listen());
    Desktop desktop(relay.url());
    Agent agent;
    agent.id = "ops/ann";
    agent.name = "Ann";
    Department ops;
    ops.id = "ops";
    ops.agents = {agent};
    Template organization;
    organization.departments = {ops};
    desktop.links.fakeSessions.m_organization = organization;
    pairRoom(desktop, relay);
    PhoneKey key;
    authenticatePhone(relay, key, "PHONE-1");
    desktop.links.fakeSessions.holdStandby = true;

    const int held = CloudRelayClient::kMaxRequestsInFlight + CloudRelayClient::kMaxWaitingRequests;
    const int total = held + 10;
    for (int i = 0; i < total; ++i)
        relay.forward(signedRpc(key, "PHONE-1", "agent.switch", QString::number(i), "2025-03-01T09:30:00Z", {{"agentId", "ops/ann"}}),
                      kRoom);
    QTRY_COMPARE(relay.answerOrder().size() - 2, total - held);
    QCOMPARE(desktop.cloud->requestsInFlight(), CloudRelayClient::kMaxRequestsInFlight);
    QCOMPARE(desktop.cloud->requestsWaiting(), CloudRelayClient::kMaxWaitingRequests);
    for (int i = held; i < total; ++i)
        QCOMPARE(relay.answer(QString::number(i))->value("error").toObject().value("message").toString(), "Too many requests");

    desktop.links.fakeSessions.holdStandby = false;
    QTRY_COMPARE(relay.answerOrder().size() - 2, total);
    for (int i = 0; i < held; ++i)
        QVERIFY(!relay.answer(QString::number(i))->contains("error"));
    QCOMPARE(desktop.cloud->requestsInFlight(), 0);
    QCOMPARE(desktop.cloud->requestsWaiting(), 0);
}

QTEST_MAIN(TestCloudRelay)
#include "tst_cloud_relay.moc"
