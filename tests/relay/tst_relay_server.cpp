// A phone on the loopback pairs with the local relay, drives a thread and is
// cut off by a revoke; the cloud path's signed requests go through the same
// handler. Every server listens on a free loopback port.
#include "../agents/sessions/SessionFixture.h"
#include "RelayRig.h"
#include "agents/providers/AIServiceProtocol.h"
#include "RelayTestClient.h"
#include "core/SettingsStore.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRelayHandler.h"
#include "relay/MobileRelayServer.h"
#include "relay/RelayCrypto.h"
#include "relay/SessionManagerRelayLink.h"
#include "sidebar/AgentRowModel.h"
#include "sidebar/SidebarServices.h"
#include "support/LogCapture.h"
#include "support/OverlongLink.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>

using namespace velmo;
using namespace velmo::test;

namespace {

RichMessage assistantSays(const QString& text)
{
    RichMessage message = RichMessage::make(text, MessageRole::assistant, std::nullopt);
    return message;
}

// A running agent that records each turn: its text and the thread's message it sends.
class TurnRecorder : public AIServiceProtocol {
public:
    QList<std::pair<QString, std::optional<QString>>> turns;

    AIProvider provider() const override { return AIProvider::codex; }
    AIServiceStatus status() const override { return AIServiceStatus::installed(); }
    bool isRunning() const override { return true; }
    std::optional<QString> currentSessionId() const override { return std::nullopt; }
    std::optional<QString> binaryPath() const override { return std::nullopt; }
    std::shared_ptr<AIMessageStream> messageStream() override { return nullptr; }
    QCoro::Task<bool> checkInstallation() override { co_return true; }
    QCoro::Task<AIServiceFailure> start(std::optional<QString>, QString, bool, AISessionOptions) override { co_return std::nullopt; }
    QCoro::Task<AIServiceFailure> sendMessage(QString text) override { co_return co_await sendTurn(text, {}, std::nullopt); }
    QCoro::Task<AIServiceFailure> sendTurn(QString text, QStringList, std::optional<QString> messageId) override
    {
        turns.append({text, messageId});
        co_return std::nullopt;
    }
    QCoro::Task<AIServiceFailure> sendToolResult(QString, QString, bool) override { co_return std::nullopt; }
    QCoro::Task<AIServiceFailure> restart(AISessionOptions) override { co_return std::nullopt; }
    AISessionOptions currentOptions() const override { return AISessionOptions::defaults(); }
    void stop() override {}
};

// Hana's standby thread in a real session manager, and a phone paired to
// drive it through the relay.
struct PhoneOnHana {
    explicit PhoneOnHana(const QJsonArray& rules)
    {
        f.useRules(rules);
        f.load();
        f.manager->createStandbySession(*f.manager->agent("sales/hana"), false, true);
        thread = f.manager->activeExecution();
        rig.links.realSessions = &link;
        paired = phone.open(rig.server.port())
            && rig.pairApproved(phone).value("result").toObject().value("verified").toBool();
    }

    SessionFixture f;
    RoutineExecution* thread = nullptr;
    SessionManagerRelayLink link{f.manager.get()};
    RelayRig rig;
    RelayTestClient phone;
    bool paired = false;
};

// A peer that opens the relay's WebSocket from `from` and never signs in.
struct IdlePeer {
    QTcpSocket raw;
    QByteArray received; // after the handshake's answer

    bool open(quint16 port, const QHostAddress& from)
    {
        if (!raw.bind(from))
            return false;
        raw.connectToHost(QHostAddress::LocalHost, port);
        if (!raw.waitForConnected(3000))
            return false;
        raw.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray reply;
        if (!QTest::qWaitFor([&] { reply += raw.readAll(); return reply.contains("\r\n\r\n"); }, 3000))
            return false;
        received = reply.mid(reply.indexOf("\r\n\r\n") + 4);
        return reply.startsWith("HTTP/1.1 101");
    }
    // The relay closed it: a close frame came, or the socket ended.
    bool closed()
    {
        received += raw.readAll();
        return received.startsWith(char(0x88)) || raw.state() != QAbstractSocket::ConnectedState;
    }
};

} // namespace

class TestRelayServer : public QObject {
    Q_OBJECT
private slots:
    void pairsOnApprovalThenDrivesAThread();
    void aPhoneMessageIsKeptBeforeItsAnswer_data();
    void aPhoneMessageIsKeptBeforeItsAnswer();
    void aPhoneMessageToABootingThreadGoesWhenTheBootEnds();
    void thePhoneIsToldTheAgentItsMessagesReach_data();
    void thePhoneIsToldTheAgentItsMessagesReach();
    void userRejectsDevice();
    void handshakeRefusals_data();
    void handshakeRefusals();
    void knownDeviceWithNewKeyNeedsApproval();
    void revokeCutsThePhoneOff();
    void connectionGoneDuringApprovalStoresNothing();
    void refusesOriginOversizeAndIdlePeers();
    void nonUtf8FrameIsClosed();
    void threeWrongTokensCloseAndSlowThePeer();
    void wrongTokensCountPerAddressAcrossConnections();
    void aGuesserOnThisMachineWaitsFromEveryLoopbackAddress_data();
    void aGuesserOnThisMachineWaitsFromEveryLoopbackAddress();
    void aPeerThatNeverSignsInKeepsNoPhoneOut_data();
    void aPeerThatNeverSignsInKeepsNoPhoneOut();
    void answersBackToBackRequestsAndOnePhoneAtATime();
    void readFileStaysInsideTheProject_data();
    void readFileStaysInsideTheProject();
    void cloudRequestsMustBeSignedFreshAndNew();
    void openPromptHoldsTheSignInClock();
    void oneApprovalPerConnection();
    void queuedPromptOfAGoneConnectionNeverShows();
    void switchedOffDuringReclaimStaysOff();
    void forgetsEveryConnectionItSaw();
};

void TestRelayServer::pairsOnApprovalThenDrivesAThread()
{
    RelayRig rig;
    QVERIFY(rig.server.isRunning());
    RoutineExecution* first = rig.links.fakeSessions.addThread("thread-1", makeAgent("ops/ann", "Ann"));
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    QCOMPARE(phone.call("connection.ping").value("result").toObject().value("pong").toBool(), true);
    QCOMPARE(errorCode(phone.call("agent.list")), -32000);

    const QJsonObject hello = phone.call("auth.handshake", {{"token", rig.server.connectionToken()}, {"deviceId", "PHONE-1"},
                                                           {"publicKey", rig.key.publicKeyBase64()}, {"deviceName", "Ann's phone"}});
    QCOMPARE(hello.value("result").toObject().value("deviceStatus").toString(), QStringLiteral("pending_first"));
    const QString challenge = hello.value("result").toObject().value("challenge").toString();
    phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", rig.key.sign(challenge)}}, "v");
    QTRY_COMPARE(rig.prompts.size(), 1);
    QCOMPARE(rig.prompts.first().fingerprint, keyFingerprint(rig.key.publicPoint()));
    QCOMPARE(rig.prompts.first().deviceName, QStringLiteral("Ann's phone"));
    QCOMPARE(rig.prompts.first().transport, QStringLiteral("Local network"));
    QVERIFY(!phone.responses.contains("v")); // waits for the user
    rig.decision = true;
    QCOMPARE(phone.waitFor("v").value("result").toObject().value("deviceStatus").toString(), QStringLiteral("approved"));
    QVERIFY(rig.allowlist.contains("PHONE-1"));

    const QJsonObject agents = phone.call("agent.list");
    QCOMPARE(agents.value("result").toObject().value("departments").toArray().first().toObject().value("agents").toArray().size(), 2);
    QCOMPARE(phone.call("state.sync").value("result").toObject().value("sessions").toArray().size(), 1);

    // Follow: an assistant reply reaches the phone; the user's own message does not.
    first->appendMessage(assistantSays("Hello from Ann"));
    first->notifyUpdate();
    QTRY_COMPARE(phone.notificationsNamed("chat.messageStream").size(), 1);
    QCOMPARE(phone.notificationsNamed("chat.messageStream").first().value("params").toObject().value("sessionId").toString(),
             QStringLiteral("thread-1"));

    // Send: a thread without a running agent is booted with the text.
    const QJsonObject sent = phone.call("chat.sendMessage", {{"message", "Ship it"}});
    QCOMPARE(sent.value("result").toObject().value("status").toString(), QStringLiteral("sent"));
    QCOMPARE(rig.links.fakeSessions.bootedWith, QStringList{"Ship it"});
    QCOMPARE(first->messages().last().textContent(), QStringLiteral("Ship it"));

    // To a running agent the turn names the message the thread shows, so a
    // tool that remembers nothing between turns leaves it out of the conversation.
    auto running = std::make_shared<TurnRecorder>();
    first->setAIService(running);
    phone.call("chat.sendMessage", {{"message", "And this"}});
    QCOMPARE(running->turns.size(), 1);
    QCOMPARE(running->turns.first().first, QStringLiteral("And this"));
    QCOMPARE(first->messages().last().textContent(), QStringLiteral("And this"));
    QCOMPARE(running->turns.first().second, std::optional<QString>(first->messages().last().id));
    first->setAIService(nullptr);

    // Switch: the old thread goes quiet, the new one is followed.
    RoutineExecution* second = rig.links.fakeSessions.addThread("thread-2", makeAgent("ops/bob", "Bob"));
    QCOMPARE(phone.call("session.switch", {{"sessionId", "thread-2"}}).value("result").toObject().value("agentName").toString(),
             QStringLiteral("Bob"));
    phone.notifications.clear();
    first->appendMessage(assistantSays("late reply from the old thread"));
    first->notifyUpdate();
    second->appendMessage(assistantSays("Bob here"));
    second->notifyUpdate();
    QTRY_COMPARE(phone.notificationsNamed("chat.messageStream").size(), 1);
    QTest::qWait(100);
    const auto streamed = phone.notificationsNamed("chat.messageStream");
    QCOMPARE(streamed.size(), 1);
    QCOMPARE(streamed.first().value("params").toObject().value("sessionId").toString(), QStringLiteral("thread-2"));

    // Theme: set by the phone, announced back to it.
    QCOMPARE(errorCode(phone.call("theme.set", {{"layoutStyle", "Matrix"}})), -32602);
    phone.call("theme.set", {{"layoutStyle", "matrix"}});
    QTRY_COMPARE(phone.notificationsNamed("theme.changed").size(), 1);
    QCOMPARE(errorCode(phone.call("chat.toolCall")), -32600);
}

// The phone writes to the agent's thread, booting it or while it runs: the
// message is in the store before any answer comes.
void TestRelayServer::aPhoneMessageIsKeptBeforeItsAnswer_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("a running thread") << true;
    QTest::newRow("a thread to boot") << false;
}

void TestRelayServer::aPhoneMessageIsKeptBeforeItsAnswer()
{
    QFETCH(bool, running);
    PhoneOnHana hana({rule("sales/hana", "Ship it", {assistantText("shipped"), resultEvent("shipped")}, 30000),
                      rule("sales/hana", "", {assistantText("hi"), resultEvent("hi")})});
    QVERIFY(hana.paired);
    RoutineExecution* thread = hana.thread;
    if (running) {
        hana.f.manager->bootExecution(thread, QString("hello"));
        QTRY_VERIFY_WITH_TIMEOUT(thread->aiService() && !thread->isProcessing()
                                     && thread->messages().last().textContent() == QStringLiteral("hi"), 10000);
    }

    const QJsonObject sent = hana.phone.call("chat.sendMessage", {{"message", "Ship it"}});
    QCOMPARE(sent.value("result").toObject().value("status").toString(), QStringLiteral("sent"));
    QVERIFY(thread->isProcessing()); // the answer is half a minute off
    const QList<RichMessage> stored = ThreadStore(hana.f.storage.context.get()).latestMessages(thread->persistedId());
    QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const RichMessage& message) {
        return message.role == MessageRole::user && message.textContent() == QStringLiteral("Ship it");
    }));
}

// The thread's boot has its process still to start when the phone's message
// comes: the message goes to that process once its first turn is answered,
// and no second process starts beside it.
void TestRelayServer::aPhoneMessageToABootingThreadGoesWhenTheBootEnds()
{
    PhoneOnHana hana({rule("sales/hana", "Ship it", {assistantText("shipped"), resultEvent("shipped")}),
                      rule("sales/hana", "", {assistantText("hi"), resultEvent("hi")}, 500)});
    QVERIFY(hana.paired);
    RoutineExecution* thread = hana.thread;
    hana.f.manager->bootExecution(thread, QString("hello"));
    QVERIFY(thread->isBooting());
    const QJsonObject sent = hana.phone.call("chat.sendMessage", {{"message", "Ship it"}});
    QCOMPARE(sent.value("result").toObject().value("status").toString(), QStringLiteral("sent"));
    QTRY_COMPARE_WITH_TIMEOUT(thread->messages().last().textContent(), QStringLiteral("shipped"), 10000);
    const QList<QJsonObject> turns = hana.f.turnsOf("sales/hana");
    QCOMPARE(turns.size(), 2);
    QVERIFY(turns[0]["text"].toString().contains("hello"));
    QVERIFY(turns[1]["text"].toString().contains("Ship it"));
    QCOMPARE(turns[1]["turn"].toInt(), 2); // the boot's own process
}

// Hana's thread is open; the user then looks at one of Rex's, whichever way
// they open it. The phone is told Rex, its message lands in the thread the
// chat shows, and a thread opened by a row's "+" makes its agent the active one.
void TestRelayServer::thePhoneIsToldTheAgentItsMessagesReach_data()
{
    QTest::addColumn<QString>("opening");
    QTest::newRow("a row's +") << "plus";
    QTest::newRow("a thread card") << "card";
    QTest::newRow("the phone's session switch") << "phone";
}

void TestRelayServer::thePhoneIsToldTheAgentItsMessagesReach()
{
    QFETCH(QString, opening);
    PhoneOnHana hana({rule("sales/rex", "", {assistantText("on it"), resultEvent("on it")})});
    QVERIFY(hana.paired);
    AgentSessionManager& manager = *hana.f.manager;
    const Agent rex = *manager.agent("sales/rex");
    if (opening == "plus") {
        SidebarServices services;
        services.manager = &manager;
        AgentRowModel row(rex, &services);
        row.newThread();
        QCOMPARE(manager.activeAgent()->id, rex.id);
    } else {
        // Rex's thread was opened earlier, then Hana's again.
        manager.createStandbySession(rex, true, true);
        RoutineExecution* rexThread = manager.activeExecution();
        manager.createStandbySession(hana.thread->agent(), false, true);
        QCOMPARE(manager.activeExecution(), hana.thread);
        if (opening == "card")
            manager.setSelectedExecutionId(rexThread->id());
        else
            QVERIFY(!hana.phone.call("session.switch", {{"sessionId", rexThread->persistedId()}}).contains("error"));
    }
    RoutineExecution* shown = manager.activeExecution();
    QVERIFY(shown && shown != hana.thread);
    QCOMPARE(shown->agent().id, rex.id);

    const QJsonObject sync = hana.phone.call("state.sync").value("result").toObject();
    QCOMPARE(sync.value("activeAgentId").toString(), rex.id);
    QCOMPARE(hana.phone.call("connection.status").value("result").toObject().value("activeAgentName").toString(), rex.name);
    const QJsonObject sent = hana.phone.call("chat.sendMessage", {{"message", "For Rex"}});
    QCOMPARE(sent.value("result").toObject().value("status").toString(), QStringLiteral("sent"));
    const auto holds = [](const RoutineExecution* thread, const QString& text) {
        const QList<RichMessage> messages = thread->messages();
        return std::any_of(messages.cbegin(), messages.cend(), [&](const RichMessage& m) { return m.textContent() == text; });
    };
    QVERIFY(holds(shown, QStringLiteral("For Rex")));
    QVERIFY(!holds(hana.thread, QStringLiteral("For Rex")));
}

void TestRelayServer::userRejectsDevice()
{
    RelayRig rig;
    rig.decision = false;
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    const QJsonObject verify = phone.pair(rig.server.connectionToken(), "PHONE-1", rig.key);
    QCOMPARE(errorCode(verify), -32006);
    QCOMPARE(errorMessage(verify), QStringLiteral("device_rejected"));
    QVERIFY(rig.allowlist.devices().isEmpty());
    QCOMPARE(errorCode(phone.call("agent.list")), -32000);
}

void TestRelayServer::handshakeRefusals_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<int>("code");
    QTest::newRow("wrong token") << "token" << -32001;
    QTest::newRow("no device identity") << "identity" << -32008;
    QTest::newRow("key not base64") << "badkey" << -32008;
    QTest::newRow("signature over the challenge's bytes") << "bytes" << -32007;
    QTest::newRow("signed by another key") << "otherkey" << -32007;
    QTest::newRow("ieee-p1363 signature") << "raw" << -32007;
    QTest::newRow("expired challenge") << "expired" << -32007;
}

void TestRelayServer::handshakeRefusals()
{
    QFETCH(QString, caseName);
    QFETCH(int, code);
    RelayRig rig;
    rig.decision = true;
    QDateTime clock = QDateTime::currentDateTimeUtc();
    rig.handler.setClock([&] { return clock; });
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    QJsonObject params{{"token", caseName == "token" ? "WRONG1" : rig.server.connectionToken()},
                       {"deviceId", "PHONE-1"}, {"publicKey", caseName == "badkey" ? "not base64!" : rig.key.publicKeyBase64()}};
    if (caseName == "identity")
        params.remove("deviceId");
    const QJsonObject hello = phone.call("auth.handshake", params);
    if (code != -32007) {
        QCOMPARE(errorCode(hello), code);
        return;
    }
    const QString challenge = hello.value("result").toObject().value("challenge").toString();
    QString signature = rig.key.sign(challenge);
    if (caseName == "bytes")
        signature = QString::fromLatin1(rig.key.signDer(QByteArray::fromBase64(challenge.toLatin1())).toBase64());
    else if (caseName == "otherkey")
        signature = PhoneKey().sign(challenge);
    else if (caseName == "raw")
        signature = rig.key.signRaw(challenge);
    else if (caseName == "expired")
        clock = clock.addSecs(5 * 60);
    const QJsonObject verify = phone.call("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", signature}});
    QCOMPARE(errorCode(verify), code);
    QVERIFY(rig.prompts.isEmpty());
    QVERIFY(rig.allowlist.devices().isEmpty());
}

void TestRelayServer::knownDeviceWithNewKeyNeedsApproval()
{
    RelayRig rig;
    {
        RelayTestClient phone;
        QVERIFY(phone.open(rig.server.port()));
        QVERIFY(!rig.pairApproved(phone).contains("error"));
    }
    QTRY_COMPARE(rig.server.connectionCount(), 0);
    rig.prompts.clear();
    rig.decision.reset();
    const PhoneKey reinstalled;
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    const QJsonObject hello = phone.call("auth.handshake", {{"token", rig.server.connectionToken()}, {"deviceId", "PHONE-1"},
                                                           {"publicKey", reinstalled.publicKeyBase64()}});
    QCOMPARE(hello.value("result").toObject().value("deviceStatus").toString(), QStringLiteral("known"));
    const QString challenge = hello.value("result").toObject().value("challenge").toString();
    phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", reinstalled.sign(challenge)}}, "v");
    QTRY_COMPARE(rig.prompts.size(), 1); // a new key is never trusted silently
    QCOMPARE(rig.prompts.first().fingerprint, keyFingerprint(reinstalled.publicPoint()));
    QVERIFY(rig.prompts.first().isKeyChange()); // and the prompt says so, with the key it replaces
    QCOMPARE(rig.prompts.first().previousFingerprint, keyFingerprint(rig.key.publicPoint()));
    rig.decision = true;
    QCOMPARE(phone.waitFor("v").value("result").toObject().value("deviceStatus").toString(), QStringLiteral("key_rotated"));
    QCOMPARE(rig.allowlist.find("PHONE-1")->publicKey, reinstalled.publicPoint());
}

void TestRelayServer::revokeCutsThePhoneOff()
{
    RelayRig rig;
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    QVERIFY(!rig.pairApproved(phone).contains("error"));
    QVERIFY(!phone.call("agent.list").contains("error"));
    rig.allowlist.revoke("PHONE-1");
    QVERIFY(phone.waitClosed());
    QVERIFY(!rig.handler.isAuthenticated(QStringLiteral("PHONE-1")));

    RelayTestClient again;
    QVERIFY(again.open(rig.server.port()));
    QCOMPARE(errorCode(again.call("agent.list")), -32000);
}

void TestRelayServer::connectionGoneDuringApprovalStoresNothing()
{
    RelayRig rig;
    {
        RelayTestClient phone;
        QVERIFY(phone.open(rig.server.port()));
        const QJsonObject hello = phone.call("auth.handshake", {{"token", rig.server.connectionToken()}, {"deviceId", "PHONE-1"},
                                                               {"publicKey", rig.key.publicKeyBase64()}});
        const QString challenge = hello.value("result").toObject().value("challenge").toString();
        phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", rig.key.sign(challenge)}}, "v");
        QTRY_COMPARE(rig.prompts.size(), 1);
        phone.socket.close();
        QTRY_COMPARE(rig.server.connectionCount(), 0);
    }
    rig.decision = true; // the user approves a phone that is gone
    QTRY_COMPARE(rig.answered, 1);
    QVERIFY2(rig.allowlist.devices().isEmpty(), "a phone that left before the user approved it was let in for good");
}

void TestRelayServer::refusesOriginOversizeAndIdlePeers()
{
    RelayRig rig;
    RelayTestClient page(QStringLiteral("http://example.com"));
    QVERIFY(!page.open(rig.server.port()));

    // Before it signs in a peer may send only what signing in needs: a
    // bigger message closes its line unread.
    RelayTestClient stranger;
    QVERIFY(stranger.open(rig.server.port()));
    stranger.send("connection.ping", {{"text", QString(MobileRelayServer::kStrangerMessageBytes, QLatin1Char('a'))}}, "big");
    QVERIFY2(stranger.waitClosed(10000), "a peer that has not signed in had a 64 KiB message read");
    QCOMPARE(stranger.closeCode, QWebSocketProtocol::CloseCodeTooMuchData);

    // The phone's message over the limit is refused in words, by its id, on a line that stays open.
    RelayTestClient big;
    QVERIFY(big.open(rig.server.port()));
    QVERIFY(rig.pairApproved(big).value("result").toObject().value("verified").toBool());
    big.send("connection.ping", {{"text", QString(5 * 1024 * 1024, QLatin1Char('a'))}}, "big");
    const QJsonObject refused = big.waitFor("big", 20000);
    QCOMPARE(refused.value("error").toObject().value("code").toInt(), RelayError::invalidRequest);
    QCOMPARE(refused.value("error").toObject().value("message").toString(),
        QStringLiteral("The message is 5.3 MB; a message can be 4.2 MB at most."));
    QVERIFY(big.call("connection.ping").contains("jsonrpc"));
    // Past the transport's bound the line is closed unread.
    big.socket.sendTextMessage(QString(kMaxTransportBytes + 1, QLatin1Char('a')));
    QVERIFY(big.waitClosed(10000));
    QCOMPARE(big.closeCode, QWebSocketProtocol::CloseCodeTooMuchData);
    QTRY_COMPARE(rig.server.connectionCount(), 0);

    // Only the idle peer gets the short sign-in time: sending 4 MiB through
    // one event loop can take longer than that on a slow machine.
    rig.server.setAuthTimeoutMs(300);
    RelayTestClient idle;
    QVERIFY(idle.open(rig.server.port()));
    QVERIFY(idle.waitClosed(3000));
    QCOMPARE(idle.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
}

// The WebSocket layer closes a text frame that is not UTF-8 with 1007 before
// the relay ever sees it.
void TestRelayServer::nonUtf8FrameIsClosed()
{
    RelayRig rig;
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, rig.server.port());
    QVERIFY(raw.waitForConnected(3000));
    raw.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray reply;
    QVERIFY(QTest::qWaitFor([&] { reply += raw.readAll(); return reply.contains("\r\n\r\n"); }, 3000));
    QVERIFY(reply.startsWith("HTTP/1.1 101"));
    const QByteArray payload("\xC3\x28", 2); // an invalid two-byte sequence
    QByteArray frame;
    frame.append(char(0x81)).append(char(0x80 | payload.size())).append(QByteArray(4, '\0')).append(payload); // zero mask
    raw.write(frame);
    QByteArray answer;
    QVERIFY(QTest::qWaitFor([&] { answer += raw.readAll(); return answer.size() >= 4; }, 3000));
    QCOMPARE(uchar(answer.at(0)), uchar(0x88)); // close
    QCOMPARE((uchar(answer.at(2)) << 8) | uchar(answer.at(3)), int(QWebSocketProtocol::CloseCodeWrongDatatype)); // 1007
}

void TestRelayServer::threeWrongTokensCloseAndSlowThePeer()
{
    RelayRig rig;
    rig.server.setPenaltyStartMs(1500);
    RelayTestClient guesser;
    QVERIFY(guesser.open(rig.server.port()));
    for (int i = 0; i < 3; ++i)
        guesser.send("auth.handshake", {{"token", QStringLiteral("BAD%1").arg(i)}}, QString::number(i));
    QVERIFY(guesser.waitClosed());
    QCOMPARE(guesser.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
    QTRY_COMPARE(rig.server.connectionCount(), 0);

    RelayTestClient retry; // refused while the peer waits
    retry.open(rig.server.port());
    QVERIFY(retry.waitClosed());
    QTest::qWait(1600);
    RelayTestClient later;
    QVERIFY(later.open(rig.server.port()));
    QCOMPARE(later.call("connection.ping").value("result").toObject().value("pong").toBool(), true);
}

// A guesser that sends two wrong tokens a connection and opens another is
// counted as one peer: every third guess from its address makes it wait, each
// wait twice the one before, and its next connection is refused meanwhile.
void TestRelayServer::wrongTokensCountPerAddressAcrossConnections()
{
    LogCapture logs;
    RelayRig rig;
    rig.server.setPenaltyStartMs(200);
    rig.server.setLogFoldMs(100); // each wait is written on its own line
    int guess = 0;
    const auto guessTwice = [&](RelayTestClient& guesser) {
        for (int i = 0; i < 2 && !guesser.closed; ++i)
            guesser.call("auth.handshake", {{"token", QStringLiteral("BAD%1").arg(++guess)}});
    };
    for (const int expectedWaitMs : {200, 400, 800}) {
        RelayTestClient first;
        QVERIFY(first.open(rig.server.port()));
        guessTwice(first);
        QVERIFY2(!first.closed, "two wrong tokens leave the connection open");
        first.socket.close();
        RelayTestClient second;
        QVERIFY(second.open(rig.server.port()));
        guessTwice(second); // the first of these is the address's third
        QVERIFY2(second.waitClosed(), "the third wrong token from one address closes its connection");
        QCOMPARE(second.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
        QVERIFY2(logs.contains(QStringLiteral("peer waits %1 ms").arg(expectedWaitMs)), qPrintable(logs.lines().join('\n')));
        QVERIFY(rig.server.peerNotice().startsWith(QStringLiteral("A device at 127.0.0.1 sent wrong connection tokens")));

        RelayTestClient during; // refused while the peer waits
        during.open(rig.server.port());
        QVERIFY(during.waitClosed());
        QTest::qWait(expectedWaitMs + 100);
    }
    RelayTestClient later;
    QVERIFY(later.open(rig.server.port()));
    QCOMPARE(later.call("connection.ping").value("result").toObject().value("pong").toBool(), true);
}

// Any user of this machine may connect from any address of 127.0.0.0/8: a
// guesser that draws a new one after its wrong tokens still waits.
void TestRelayServer::aGuesserOnThisMachineWaitsFromEveryLoopbackAddress_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("the same address") << "127.0.0.1";
    QTest::newRow("the next loopback address") << "127.0.0.2";
    QTest::newRow("a far loopback address") << "127.201.7.9";
}

void TestRelayServer::aGuesserOnThisMachineWaitsFromEveryLoopbackAddress()
{
    QFETCH(QString, next);
    RelayRig rig;
    rig.server.setPenaltyStartMs(60000);
    RelayTestClient guesser;
    QVERIFY(guesser.open(rig.server.port()));
    for (int i = 0; i < MobileRelayServer::kWrongTokenLimit; ++i)
        guesser.send("auth.handshake", {{"token", QStringLiteral("BAD%1").arg(i)}}, QString::number(i));
    QVERIFY(guesser.waitClosed());

    IdlePeer again;
    again.open(rig.server.port(), QHostAddress(next));
    QVERIFY2(QTest::qWaitFor([&] { return again.closed(); }, 5000), "a guesser that changed its loopback address was let in");
}

void TestRelayServer::aPeerThatNeverSignsInKeepsNoPhoneOut_data()
{
    QTest::addColumn<QStringList>("idleAddresses");
    QTest::addColumn<int>("idleClosed"); // by the time the phone is in
    QTest::newRow("one idle peer on the phone's address") << QStringList{"127.0.0.1"} << 0;
    QStringList many;
    for (int i = 2; i < 2 + MobileRelayServer::kPendingLimit; ++i)
        many << QStringLiteral("127.0.0.%1").arg(2 + i / MobileRelayServer::kPendingPerNetworkLimit);
    QTest::newRow("idle peers fill the waiting room: one of a network holding two makes way") << many << 1;
    QTest::newRow("more idle peers than one address's share") << QStringList{"127.0.0.2", "127.0.0.2", "127.0.0.2"} << 1;
}

void TestRelayServer::aPeerThatNeverSignsInKeepsNoPhoneOut()
{
    QFETCH(QStringList, idleAddresses);
    QFETCH(int, idleClosed);
    RelayRig rig;
    std::vector<std::unique_ptr<IdlePeer>> idle;
    for (const QString& address : idleAddresses) {
        idle.push_back(std::make_unique<IdlePeer>());
        QVERIFY2(idle.back()->open(rig.server.port(), QHostAddress(address)), qPrintable(address));
    }
    const auto closedCount = [&] {
        return int(std::count_if(idle.begin(), idle.end(), [](const auto& peer) { return peer->closed(); }));
    };

    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    QVERIFY(rig.pairApproved(phone).value("result").toObject().value("verified").toBool());
    QVERIFY(!phone.call("agent.list").contains("error"));
    QTRY_VERIFY(closedCount() >= idleClosed);

    // The slot is the phone's now: a newcomer waits for it to go.
    IdlePeer newcomer;
    QVERIFY(newcomer.open(rig.server.port(), QHostAddress(QStringLiteral("127.0.0.20"))));
    QTRY_VERIFY(newcomer.closed());
    QVERIFY(!phone.closed);
    // Closed after the phone's sign-in and its newcomer: a close of an idle peer the phone's arrival asked for has come.
    QVERIFY2(closedCount() == idleClosed, qPrintable(QStringLiteral("%1 of the %2 idle peers were closed as the phone came in, not %3")
                                                         .arg(closedCount()).arg(idle.size()).arg(idleClosed)));
}

void TestRelayServer::answersBackToBackRequestsAndOnePhoneAtATime()
{
    RelayRig rig;
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    for (const char* id : {"a", "b", "c"})
        phone.send("connection.ping", {}, id);
    phone.socket.sendTextMessage(QStringLiteral("[1,2]"));
    for (const char* id : {"a", "b", "c"})
        QVERIFY(phone.waitFor(id).value("result").toObject().value("pong").toBool());
    QCOMPARE(errorCode(phone.waitFor("unknown")), -32700);

    // One phone at a time: the slot is held once the phone has signed in.
    QVERIFY(rig.pairApproved(phone).value("result").toObject().value("verified").toBool());
    RelayTestClient second;
    second.open(rig.server.port());
    QVERIFY(second.waitClosed());
    QCOMPARE(rig.server.connectionCount(), 1);
}

void TestRelayServer::readFileStaysInsideTheProject_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code"); // 0: read
    QTest::newRow("top-level file") << "notes.md" << 0;
    QTest::newRow("in and out again") << "src/../notes.md" << 0;
    QTest::newRow("exactly 1 MiB") << "big/exact.bin" << 0;
    QTest::newRow("climbs out") << "../outside.txt" << -32602;
    QTest::newRow("sibling sharing the prefix") << "@/app2/secret.txt" << -32602;
    QTest::newRow("link leading out") << "escape.txt" << -32602;
    QTest::newRow("links out past the longest path") << "{overlong}/outside.txt" << -32602;
    QTest::newRow("fifo") << "pipe" << -32603;
    QTest::newRow("directory") << "src" << -32603;
    QTest::newRow("1 MiB + 1") << "big/over.bin" << -32602;
    QTest::newRow("missing") << "nope.txt" << -32004;
}

void TestRelayServer::readFileStaysInsideTheProject()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    RelayRig rig;
    const QString root = rig.dir.filePath("app");
    QDir().mkpath(root + "/src");
    QDir().mkpath(root + "/big");
    QDir().mkpath(rig.dir.filePath("app2"));
    auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(root + "/notes.md", "hello");
    write(root + "/big/exact.bin", QByteArray(1024 * 1024, 'a'));
    write(root + "/big/over.bin", QByteArray(1024 * 1024 + 1, 'a'));
    write(rig.dir.filePath("app2/secret.txt"), "secret");
    write(rig.dir.filePath("outside.txt"), "outside");
    QFile::link(rig.dir.filePath("outside.txt"), root + "/escape.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);
    rig.links.projectDir = root;
    const QString overlong = test::overlongLinkOut(root, rig.dir.path());
    QVERIFY(!overlong.isEmpty());

    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    QVERIFY(!rig.pairApproved(phone).contains("error"));
    const QString asked = path.startsWith('@') ? rig.dir.path() + path.mid(1) : QString(path).replace("{overlong}", overlong);
    const QJsonObject answer = phone.call("project.readFile", {{"path", asked}});
    QCOMPARE(errorCode(answer), code);
    if (code == 0)
        QVERIFY(answer.value("result").toObject().value("path").toString().startsWith(root + "/"));
}

void TestRelayServer::cloudRequestsMustBeSignedFreshAndNew()
{
    RelayRig rig;
    rig.decision = true;
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    rig.handler.setClock([&] { return now; });
    const QString cloud = QString::fromLatin1(MobileRelayHandler::kCloudConnectionId);
    auto call = [&](MobileRPCRequest request) { return QCoro::waitFor(rig.handler.handleRequest(std::move(request), cloud)); };
    auto request = [](const QString& method, const QString& id, QJsonObject params = {}) {
        MobileRPCRequest r{QStringLiteral("2.0"), method, std::nullopt, id, std::nullopt, std::nullopt, std::nullopt};
        if (!params.isEmpty())
            r.params = params;
        return r;
    };
    // The cloud path asks for no token.
    const auto hello = call(request("auth.handshake", "h", {{"deviceId", "PHONE-1"}, {"publicKey", rig.key.publicKeyBase64()}}));
    const QString challenge = hello.result->value("challenge").toString();
    const auto verify = call(request("auth.verify", "v", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", rig.key.sign(challenge)}}));
    QVERIFY(!verify.isError());
    QCOMPARE(rig.prompts.first().transport, QStringLiteral("Cloud relay"));

    auto signedRequest = [&](const QString& id, const QString& ts, const QString& deviceId = QStringLiteral("PHONE-1")) {
        MobileRPCRequest r = request("agent.list", id);
        r.ts = ts;
        r.deviceId = deviceId;
        r.sig = rig.key.sign(QStringLiteral("agent.list\n%1\n%2").arg(id, ts));
        return r;
    };
    QCOMPARE(call(request("agent.list", "u")).error->message, QStringLiteral("Missing message signature"));
    QVERIFY(!call(signedRequest("1", "2025-03-01T09:30:59Z")).isError());
    QCOMPARE(call(signedRequest("1", "2025-03-01T09:30:10Z")).error->message, QStringLiteral("Duplicate request"));
    QCOMPARE(call(signedRequest("2", "2025-03-01T09:29:00Z")).error->message, QStringLiteral("Message timestamp expired"));
    QCOMPARE(call(signedRequest("3", "2025-03-01T09:30:00.5Z")).error->message, QStringLiteral("Message timestamp expired"));
    QCOMPARE(call(signedRequest("4", "2025-03-01T09:30:00")).error->message, QStringLiteral("Message timestamp expired"));
    QCOMPARE(call(signedRequest("5", "2025-03-01T09:30:00Z", "PHONE-X")).error->code, -32006);
    MobileRPCRequest forged = signedRequest("6", "2025-03-01T09:30:00Z");
    forged.method = QStringLiteral("session.list"); // signature made for agent.list
    QCOMPARE(call(forged).error->message, QStringLiteral("Invalid message signature"));

    rig.allowlist.revoke("PHONE-1");
    QCOMPARE(call(signedRequest("7", "2025-03-01T09:30:00Z")).error->code, -32000);
}

// The sign-in time-out does not close a phone while the user looks at its
// prompt; after a rejection it does, and the phone can pair again.
void TestRelayServer::openPromptHoldsTheSignInClock()
{
    RelayRig rig;
    rig.server.setAuthTimeoutMs(150);
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    rig.startPairing(phone, "v");
    QTRY_COMPARE(rig.prompts.size(), 1);
    QTest::qWait(600); // four sign-in periods while the prompt is open
    QVERIFY(!phone.closed);
    rig.decision = true;
    QCOMPARE(phone.waitFor("v").value("result").toObject().value("deviceStatus").toString(), QStringLiteral("approved"));
    QVERIFY(rig.allowlist.contains("PHONE-1"));
    QTest::qWait(300);
    QVERIFY(!phone.closed); // signed in: the clock no longer applies
    phone.socket.close();
    QTRY_COMPARE(rig.server.connectionCount(), 0);

    rig.allowlist.revokeAll();
    rig.decision.reset();
    RelayTestClient rejected;
    QVERIFY(rejected.open(rig.server.port()));
    rig.startPairing(rejected, "r");
    QTRY_COMPARE(rig.prompts.size(), 2);
    QTest::qWait(400);
    QVERIFY(!rejected.closed);
    rig.decision = false;
    QCOMPARE(errorMessage(rejected.waitFor("r")), QStringLiteral("device_rejected"));
    QVERIFY(rejected.waitClosed()); // the clock runs again
    QCOMPARE(rejected.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);

    RelayTestClient again;
    QVERIFY(again.open(rig.server.port()));
    QVERIFY(!rig.pairApproved(again).contains("error"));
    QVERIFY(!again.call("agent.list").contains("error"));
}

// A phone gets one prompt at a time: a second auth.verify while the first
// waits for the user is refused at once and never queues a second prompt.
void TestRelayServer::oneApprovalPerConnection()
{
    RelayRig rig;
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    const QString challenge = rig.startPairing(phone, "v1");
    QTRY_COMPARE(rig.prompts.size(), 1);
    phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", rig.key.sign(challenge)}}, "v2");
    QCOMPARE(errorCode(phone.waitFor("v2", 2000)), -32007);
    QVERIFY(!phone.responses.contains("v1"));
    rig.decision = true;
    QCOMPARE(phone.waitFor("v1").value("result").toObject().value("deviceStatus").toString(), QStringLiteral("approved"));
    QTest::qWait(100);
    QCOMPARE(rig.prompts.size(), 1);
}

// While one phone's prompt is open another waits in line; if that one's
// connection goes meanwhile, its prompt never shows.
void TestRelayServer::queuedPromptOfAGoneConnectionNeverShows()
{
    RelayRig rig;
    const QString cloud = QString::fromLatin1(MobileRelayHandler::kCloudConnectionId);
    RelayTestClient local;
    QVERIFY(local.open(rig.server.port()));
    rig.startPairing(local, "v");
    QTRY_COMPARE(rig.prompts.size(), 1);

    const PhoneKey other;
    auto request = [](const QString& method, const QString& id, const QJsonObject& params) {
        return MobileRPCRequest{QStringLiteral("2.0"), method, params, id, std::nullopt, std::nullopt, std::nullopt};
    };
    const auto hello = QCoro::waitFor(rig.handler.handleRequest(
        request("auth.handshake", "h", {{"deviceId", "PHONE-2"}, {"publicKey", other.publicKeyBase64()}}), cloud));
    const QString challenge = hello.result->value("challenge").toString();
    auto queued = rig.handler.handleRequest(
        request("auth.verify", "q", {{"deviceId", "PHONE-2"}, {"challenge", challenge}, {"signature", other.sign(challenge)}}), cloud);
    QTest::qWait(50);
    QVERIFY(rig.handler.isAwaitingApproval(cloud));
    rig.handler.connectionRemoved(cloud); // the phone left the room
    QVERIFY(!rig.handler.isAwaitingApproval(cloud));

    rig.decision = true;
    QVERIFY(!local.waitFor("v").contains("error"));
    const MobileRPCResponse answer = QCoro::waitFor(std::move(queued));
    QCOMPARE(answer.error->code, -32007);
    QTest::qWait(100);
    QCOMPARE(rig.prompts.size(), 1);
    QVERIFY(!rig.allowlist.contains("PHONE-2"));
}

// Switching the relay off while it reclaims its port: the reclaim ends, and
// the relay stays off.
void TestRelayServer::switchedOffDuringReclaimStaysOff()
{
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    const quint16 port = squatter.serverPort();
    MobileRelayServer server;
    server.setListenAddress(QHostAddress::LocalHost);
    server.setListenPort(port);
    QSemaphore reclaimMayEnd;
    server.setPortReclaimer([&](quint16) {
        reclaimMayEnd.acquire();
        return true;
    });
    QSignalSpy finished(&server, &MobileRelayServer::startFinished);
    server.start(true);
    QVERIFY(!server.isRunning());
    server.stop();
    squatter.close(); // the stale process let go of the port
    reclaimMayEnd.release();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!server.isRunning());
    RelayTestClient phone;
    QVERIFY(!phone.open(port));

    // Switched on again while a reclaim runs: it listens when the reclaim ends.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, port));
    server.start(true);
    server.stop();
    server.start(true);
    squatter.close();
    reclaimMayEnd.release();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.last().first().toBool(), true);
    QVERIFY(server.isRunning());
}

// Each connection's bookkeeping goes with it: a peer that connects, starts
// a handshake and leaves, over and over, leaves nothing behind.
void TestRelayServer::forgetsEveryConnectionItSaw()
{
    RelayRig rig;
    for (int i = 0; i < 20; ++i) {
        RelayTestClient phone;
        QVERIFY(phone.open(rig.server.port()));
        phone.call("auth.handshake", {{"token", rig.server.connectionToken()}, {"deviceId", QStringLiteral("PHONE-%1").arg(i)},
                                      {"publicKey", rig.key.publicKeyBase64()}});
        if (i % 2)
            rig.startPairing(phone, "v"); // gone with its prompt open
        if (i % 2)
            QTRY_COMPARE(rig.prompts.size(), (i + 1) / 2);
        phone.socket.close();
        QTRY_COMPARE(rig.server.connectionCount(), 0);
    }
    QCOMPARE(rig.handler.trackedConnectionCount(), 0);
    rig.decision = true; // the user approves each prompt the phones left open
    QTRY_COMPARE(rig.answered, 10);
    QVERIFY2(rig.allowlist.devices().isEmpty(), "a phone that left before the user approved it was let in for good");
}

QTEST_MAIN(TestRelayServer)
#include "tst_relay_server.moc"
