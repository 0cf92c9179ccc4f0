// What a peer that has not signed in can cost, over the real relay on the
// loopback: one that floods pings (requests or WebSocket pings), binary
// frames or the pieces of a message, and never reads, is cut off, again and
// again, with a bounded log, while a phone signs in beside it; idle peers
// that reconnect as soon as they are closed, from many addresses (IPv4 and
// IPv6), or that never finish their WebSocket handshake, keep neither a new
// nor a paired phone out, on a fast or a slow network, and hold a bounded
// share of the app's file handles; networks past the relay's tables still
// wait after going idle.
#include "HandshakeStaller.h"
#include "PingFlooder.h"
#include "RelayRig.h"
#include "RelayTestClient.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <unistd.h>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace velmo;
using namespace velmo::test;

namespace {

// A slow network between a phone and the relay: each byte takes `oneWayMs`
// each way, and the relay sees the phone at `from`. It runs on a thread of
// its own and reaches the relay once the phone has sent its first bytes, as a
// phone on another machine does: the relay's handshake clock then measures
// the phone and the line, never a stall of the test's thread, which the
// relay shares.
class DelayLine : public QObject {
public:
    DelayLine(quint16 relayPort, const QHostAddress& from, int oneWayMs) : m_relayPort(relayPort), m_from(from), m_oneWayMs(oneWayMs)
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] { setUp(); }, Qt::BlockingQueuedConnection);
    }
    ~DelayLine() override
    {
        QMetaObject::invokeMethod(this, [this] { tearDown(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    // The relay has the phone's connection.
    bool pluggedIn() const { return m_pluggedIn; }

private:
    struct Chunk {
        qint64 dueMs;
        QByteArray bytes; // empty: the sender hung up
    };

    void setUp()
    {
        m_server = std::make_unique<QTcpServer>();
        m_server->listen(QHostAddress::LocalHost);
        m_port = m_server->serverPort();
        connect(m_server.get(), &QTcpServer::newConnection, this, [this] { plugIn(m_server->nextPendingConnection()); });
        m_tick = std::make_unique<QTimer>();
        m_tick->setInterval(2);
        connect(m_tick.get(), &QTimer::timeout, this, [this] { deliverDue(); });
        m_clock.start();
        m_tick->start();
    }
    // The line's sockets go in the thread that made them.
    void tearDown()
    {
        for (QTcpSocket* socket : {m_phone.get(), m_relay.get()})
            if (socket)
                socket->disconnect(this);
        m_phone.reset();
        m_relay.reset();
        m_tick.reset();
        m_server.reset();
    }
    // A new phone connection starts a new line: what the last one still had
    // on the way goes with its sockets.
    void plugIn(QTcpSocket* phone)
    {
        m_phone.reset(phone);
        m_relay.reset();
        m_pluggedIn = false;
        m_toRelay.clear();
        m_toPhone.clear();
        hookUp(m_phone.get(), m_toRelay);
    }
    void reachRelay()
    {
        m_relay = std::make_unique<QTcpSocket>();
        m_relay->bind(m_from);
        m_relay->connectToHost(m_from.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost,
                               m_relayPort);
        connect(m_relay.get(), &QTcpSocket::connected, this, [this] { m_pluggedIn = true; });
        connect(m_relay.get(), &QTcpSocket::disconnected, this, [this] { m_pluggedIn = false; });
        hookUp(m_relay.get(), m_toPhone);
    }
    void hookUp(QTcpSocket* from, QList<Chunk>& queue)
    {
        connect(from, &QTcpSocket::readyRead, this, [this, from, &queue] {
            queue.append(Chunk{m_clock.elapsed() + m_oneWayMs, from->readAll()});
            if (!m_relay)
                reachRelay();
        });
        connect(from, &QTcpSocket::disconnected, this, [this, &queue] { queue.append(Chunk{m_clock.elapsed() + m_oneWayMs, QByteArray()}); });
    }
    void deliverDue()
    {
        if (m_relay && m_relay->state() == QAbstractSocket::ConnectedState)
            deliver(m_toRelay, m_relay.get());
        if (m_phone)
            deliver(m_toPhone, m_phone.get());
    }
    void deliver(QList<Chunk>& queue, QTcpSocket* to)
    {
        while (!queue.isEmpty() && queue.first().dueMs <= m_clock.elapsed()) {
            const Chunk chunk = queue.takeFirst();
            if (chunk.bytes.isEmpty())
                to->disconnectFromHost();
            else
                to->write(chunk.bytes);
        }
    }

    quint16 m_relayPort;
    QHostAddress m_from;
    int m_oneWayMs;
    QThread m_thread;
    std::atomic<quint16> m_port = 0;
    std::atomic<bool> m_pluggedIn = false;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTcpSocket> m_phone;
    std::unique_ptr<QTcpSocket> m_relay;
    QList<Chunk> m_toRelay;
    QList<Chunk> m_toPhone;
    std::unique_ptr<QTimer> m_tick;
    QElapsedTimer m_clock;
};

// Peers that complete the WebSocket handshake, then never send a frame, and
// (unless told not to) open a new connection as soon as the relay closes
// theirs (after a 10 ms pause, so that the machine's ports last the test).
class IdleCrowd : public QObject {
public:
    IdleCrowd(quint16 port, const QList<QHostAddress>& addresses, bool reopen = true) : m_port(port), m_reopen(reopen)
    {
        for (const QHostAddress& address : addresses)
            open(address);
    }
    int reopened() const { return m_reopened; }
    // How many hold a WebSocket now.
    int holding() const { return m_holding; }

private:
    void open(const QHostAddress& from)
    {
        auto* socket = new QTcpSocket(this);
        socket->bind(from);
        connect(socket, &QTcpSocket::connected, socket, [socket] {
            socket->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->property("upgraded").toBool() && socket->readAll().startsWith("HTTP/1.1 101")) {
                socket->setProperty("upgraded", true);
                ++m_holding;
            }
        });
        const auto reopen = [this, socket, from] {
            if (socket->property("gone").toBool())
                return;
            socket->setProperty("gone", true);
            m_holding -= socket->property("upgraded").toBool() ? 1 : 0;
            socket->deleteLater();
            if (!m_reopen)
                return;
            ++m_reopened;
            QTimer::singleShot(10, this, [this, from] { open(from); });
        };
        connect(socket, &QTcpSocket::disconnected, this, reopen);
        connect(socket, &QTcpSocket::errorOccurred, this, reopen);
        socket->connectToHost(from.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost,
                              m_port);
    }

    quint16 m_port;
    bool m_reopen;
    int m_reopened = 0;
    int m_holding = 0;
};

// Strangers that come one after another, each from a network the relay has
// not seen (127.1.x.y), one every `everyMs`: each finishes the WebSocket
// handshake and then never sends a frame, or sends nothing at all, and never
// comes back once closed.
class FreshStream : public QObject {
public:
    FreshStream(quint16 port, bool upgrade, int everyMs) : m_port(port), m_upgrade(upgrade)
    {
        m_tick.setInterval(everyMs);
        connect(&m_tick, &QTimer::timeout, this, [this] { openNext(); });
    }
    // Comes until `limit` have come in all (-1: no end).
    void start(int limit = -1)
    {
        m_limit = limit;
        m_tick.start();
    }
    void pause() { m_tick.stop(); }
    int opened() const { return m_opened; }
    // Opened and neither upgraded nor closed yet.
    int unsettled() const { return m_opened - m_settled; }

private:
    void openNext()
    {
        if (m_limit >= 0 && m_opened >= m_limit) {
            m_tick.stop();
            return;
        }
        auto* socket = new QTcpSocket(this);
        socket->bind(QHostAddress(QStringLiteral("127.1.%1.%2").arg(m_opened / 250).arg(1 + m_opened % 250)));
        ++m_opened;
        if (m_upgrade)
            connect(socket, &QTcpSocket::connected, socket, [socket] {
                socket->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
            });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->readAll().startsWith("HTTP/1.1 101"))
                settle(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            settle(socket);
            socket->deleteLater();
        });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    void settle(QTcpSocket* socket)
    {
        if (socket->property("settled").toBool())
            return;
        socket->setProperty("settled", true);
        ++m_settled;
    }

    quint16 m_port;
    bool m_upgrade;
    int m_opened = 0;
    int m_settled = 0;
    int m_limit = -1;
    QTimer m_tick;
};

// What this process holds in memory, in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

int relayLines(const LogCapture& logs)
{
    return int(logs.lines().filter(QStringLiteral("[Relay]")).size());
}

// Who crowds the relay beside the phone.
enum class Crowd {
    idleWebSockets, // finish the handshake, then never send a frame
    silentHandshakes, // open TCP connections and never send a byte
    dribbledHandshakes, // send the upgrade request's first line a byte a second
    freshIdleWebSockets, // a stream of them, each from a network not seen before
    freshSilentHandshakes,
};

QList<QByteArray> addressBytes(const QList<QHostAddress>& addresses)
{
    QList<QByteArray> bytes;
    for (const QHostAddress& address : addresses)
        bytes << address.toString().toLatin1();
    return bytes;
}

// Loopback addresses 127.0.x.y from 127.0.16.1 on: one network each.
QHostAddress nthNetwork(int n)
{
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(16 + n / 250).arg(1 + n % 250));
}

// The phone, its WebSocket open, is let in and signs in: its handshake is
// answered, its signature verified, the user asked only if it is new, and
// it is answered once in. `crowd` says what came beside it, for a failure.
void signInThroughItsSocket(RelayRig& rig, RelayTestClient& phone, bool paired, int stepMs, const std::function<QString()>& crowd)
{
    rig.decision = true;
    const QJsonObject hello = phone.call("auth.handshake", {{"token", rig.server.connectionToken()}, {"deviceId", "PHONE-1"},
                                                            {"publicKey", rig.key.publicKeyBase64()}}, stepMs);
    QVERIFY2(!phone.closed, qPrintable(QStringLiteral("the phone was closed (%1) before its handshake's answer%2; the Mobile tab says: %3")
                                           .arg(int(phone.closeCode)).arg(crowd()).arg(rig.server.peerNotice())));
    const QString challenge = hello.value("result").toObject().value("challenge").toString();
    QVERIFY2(!challenge.isEmpty(), qPrintable(QJsonDocument(hello).toJson()));
    const QJsonObject verified = phone.call("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", rig.key.sign(challenge)}},
                                            stepMs);
    QVERIFY2(verified.value("result").toObject().value("verified").toBool(),
             qPrintable(QStringLiteral("the phone did not sign in (closed: %1); the Mobile tab says: %2").arg(phone.closed).arg(rig.server.peerNotice())));
    QCOMPARE(rig.prompts.size(), paired ? 0 : 1);
    QVERIFY2(!phone.call("agent.list", {}, stepMs).contains("error"), "the signed-in phone was not answered");
}

// A phone signs in over `oneWayMs` each way while a stream of strangers from
// fresh networks comes, one every `everyMs`: the phone is already waiting
// (upgraded beside a room the stream is filling, or, for silent handshakes,
// handshaking when the stream starts), or arrives once the stream has filled
// the room.
void signInBesideAStream(RelayRig& rig, const LogCapture& logs, int oneWayMs, bool paired, int everyMs, bool upgrade, bool phoneFirst)
{
    FreshStream stream(rig.server.port(), upgrade, everyMs);
    DelayLine line(rig.server.port(), QHostAddress(QStringLiteral("127.0.0.1")), oneWayMs);
    RelayTestClient phone;
    const int stepMs = 4 * oneWayMs + 5000;
    const auto fill = [&](int seats) {
        stream.start(seats);
        return QTest::qWaitFor([&] { return stream.opened() == seats && stream.unsettled() == 0; }, 30000)
            && rig.server.connectionCount() == seats;
    };
    if (phoneFirst && upgrade)
        QVERIFY2(fill(WaitingRoom::kTotal - 2), qPrintable(QStringLiteral("the stream took only %1 seats").arg(rig.server.connectionCount())));
    else if (!phoneFirst)
        QVERIFY2(fill(WaitingRoom::kTotal), qPrintable(QStringLiteral("the stream took only %1 seats").arg(rig.server.connectionCount())));
    else
        stream.pause();
    const int seatsBefore = rig.server.connectionCount();
    phone.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(line.port())));
    if (phoneFirst) {
        // The stream comes on once the relay holds the phone: upgraded, or still handshaking.
        QVERIFY2(QTest::qWaitFor([&] { return upgrade ? rig.server.connectionCount() > seatsBefore : line.pluggedIn(); }, stepMs),
                 "the phone's connection did not reach the relay");
        stream.start();
    } else {
        stream.start();
    }
    QVERIFY2(QTest::qWaitFor([&] { return phone.socket.state() == QAbstractSocket::ConnectedState || phone.closed; }, stepMs) && !phone.closed,
             qPrintable(QStringLiteral("the phone's WebSocket handshake did not get through the stream (%1 strangers so far); the Mobile tab says: %2")
                            .arg(stream.opened()).arg(rig.server.peerNotice())));
    signInThroughItsSocket(rig, phone, paired, stepMs, [&] { return QStringLiteral(", %1 strangers so far").arg(stream.opened()); });
    if (QTest::currentTestFailed())
        return;
    const int openedBefore = stream.opened();
    QTRY_VERIFY_WITH_TIMEOUT(stream.opened() > openedBefore && rig.server.peerNotice().contains(QStringLiteral("turned away")), 10000);
    QVERIFY2(relayLines(logs) < 60, qPrintable(QStringLiteral("%1 relay lines for %2 strangers:\n").arg(relayLines(logs)).arg(stream.opened())
                                               + logs.lines().mid(0, 60).join('\n')));
}

// Opens the phone's WebSocket through its line: true once it is open, false
// when the relay closed it. A loaded machine may take seconds; the relay's
// own clocks decide what is refused.
bool connectsThrough(const DelayLine& line, RelayTestClient& phone)
{
    phone.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(line.port())));
    return QTest::qWaitFor([&] { return phone.socket.state() == QAbstractSocket::ConnectedState || phone.closed; }, 20000)
        && !phone.closed;
}

} // namespace

class TestRelayStrangers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aFlooderIsCutOffAndCostsABoundedLog_data();
    void aFlooderIsCutOffAndCostsABoundedLog();
    void idleReconnectingPeersKeepNoPhoneOut_data();
    void idleReconnectingPeersKeepNoPhoneOut();
    void aPhoneDisplacedOnceGetsInOnItsNextTry();
    void handshakesThatNeverEndHoldABoundedShare_data();
    void handshakesThatNeverEndHoldABoundedShare();
    void networksPastTheTableStillWaitAfterGoingIdle_data();
    void networksPastTheTableStillWaitAfterGoingIdle();
    void aPhoneBackAtItsAddressGetsInBesideItsNetworksIdlePeers_data();
    void aPhoneBackAtItsAddressGetsInBesideItsNetworksIdlePeers();
};

void TestRelayStrangers::initTestCase()
{
    // As the app runs: its debug lines off.
    QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.*.debug=false"));
}

void TestRelayStrangers::aFlooderIsCutOffAndCostsABoundedLog_data()
{
    QTest::addColumn<int>("idBytes");
    QTest::addColumn<Flood>("flood");
    QTest::addColumn<QString>("notice");
    QTest::newRow("pings as fast as its socket takes them") << 4 << Flood::textPings << "sent more than signing in needs";
    QTest::newRow("pings whose answers it never reads") << 30000 << Flood::textPings << "did not read the relay's answers";
    QTest::newRow("binary frames, which no method takes") << 4 << Flood::binaryFrames << "sent more than signing in needs";
    QTest::newRow("one message split a byte a frame") << 4 << Flood::fragments << "sent more than signing in needs";
    QTest::newRow("WebSocket pings whose pongs it never reads") << 4 << Flood::controlPings << "did not read the relay's answers";
}

void TestRelayStrangers::aFlooderIsCutOffAndCostsABoundedLog()
{
    QFETCH(int, idBytes);
    QFETCH(Flood, flood);
    QFETCH(QString, notice);
    LogCapture logs;
    RelayRig rig;
    rig.server.setIdleWaitStartMs(20); // its network's waits after each cut-off: 20 ms, 40 ms, ...
    PingFlooder flooder(rig.server.port(), "127.0.0.2", idBytes, 4096, flood);
    const double residentBefore = residentMb();
    flooder.start();
    // Each cut-off peer comes straight back, and is refused until its
    // network's wait ends: eight of its connections are let in and fifty go
    // by (or what it made the app hold stops the test before the machine runs short).
    const auto grownMb = [&] { return residentMb() - residentBefore; };
    QTest::qWaitFor([&] { return (flooder.connections() >= 8 && flooder.attempts() >= 50) || grownMb() > 500; }, 20000);
    QVERIFY2(flooder.connections() >= 8 && flooder.attempts() >= 50,
             qPrintable(QStringLiteral("a peer that floods before signing in was cut off %1 times over %2 connections in 20 s (%3 MB sent); "
                                       "the app grew by %4 MB")
                            .arg(flooder.connections() - 1).arg(flooder.attempts()).arg(flooder.bytesSent() / 1e6).arg(grownMb(), 0, 'f', 0)));
    QVERIFY2(rig.server.peerNotice().contains(notice), qPrintable(QStringLiteral("the Mobile tab says: ") + rig.server.peerNotice()));

    // A phone signs in beside it.
    RelayTestClient phone;
    QVERIFY2(phone.open(rig.server.port()), "the phone could not connect beside the flood");
    QVERIFY2(rig.pairApproved(phone).value("result").toObject().value("verified").toBool(), "the phone could not pair beside the flood");
    QVERIFY(!phone.call("agent.list").contains("error"));
    flooder.stop();
    QVERIFY2(relayLines(logs) < 30, qPrintable(QStringLiteral("%1 connections of the flood wrote %2 relay lines to the log:\n")
                                                   .arg(flooder.connections()).arg(relayLines(logs)) + logs.lines().mid(0, 40).join('\n')));
}

void TestRelayStrangers::idleReconnectingPeersKeepNoPhoneOut_data()
{
    QTest::addColumn<int>("oneWayMs");
    QTest::addColumn<bool>("paired");
    // The crowd: `perAddress` peers on each of `addresses` IPv4 addresses
    // from 127.0.0.2 up, and `perAddress` on ::1 when `ipv6`.
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("perAddress");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<Crowd>("kind");
    // For a stream (a fresh kind): one newcomer every `addresses` ms; the
    // phone is already waiting when it starts (`phoneFirst`), or comes once
    // the stream has filled the room.
    QTest::addColumn<bool>("phoneFirst");
    // Three on each of seventeen IPv4 addresses and on ::1: more than the
    // waiting room holds, from more networks than it has pairs of seats.
    QTest::newRow("a new phone, 50 ms round trip") << 25 << false << 17 << 3 << true << Crowd::idleWebSockets << false;
    QTest::newRow("a paired phone, 50 ms round trip") << 25 << true << 17 << 3 << true << Crowd::idleWebSockets << false;
    QTest::newRow("a new phone, 2 s round trip") << 1000 << false << 17 << 3 << true << Crowd::idleWebSockets << false;
    QTest::newRow("a paired phone, 2 s round trip") << 1000 << true << 17 << 3 << true << Crowd::idleWebSockets << false;
    // One on each of 48 addresses: more networks than the room has seats.
    QTest::newRow("a new phone, 50 ms, one peer on each of 48 addresses") << 25 << false << 48 << 1 << false << Crowd::idleWebSockets << false;
    QTest::newRow("a paired phone, 50 ms, one peer on each of 48 addresses") << 25 << true << 48 << 1 << false << Crowd::idleWebSockets << false;
    QTest::newRow("a new phone, 2 s, one peer on each of 48 addresses") << 1000 << false << 48 << 1 << false << Crowd::idleWebSockets << false;
    QTest::newRow("a paired phone, 2 s, one peer on each of 48 addresses") << 1000 << true << 48 << 1 << false << Crowd::idleWebSockets << false;
    // Handshakes that never end: their places are as few as the room's seats.
    QTest::newRow("a new phone, 2 s, beside silent handshakes from 17 addresses and ::1")
        << 1000 << false << 17 << 3 << true << Crowd::silentHandshakes << false;
    QTest::newRow("a paired phone, 2 s, beside dribbled handshakes from 48 addresses")
        << 1000 << true << 48 << 1 << false << Crowd::dribbledHandshakes << false;
    QTest::newRow("a paired phone, 50 ms, beside silent handshakes from 48 addresses")
        << 25 << true << 48 << 1 << false << Crowd::silentHandshakes << false;
    QTest::newRow("a new phone, 50 ms, beside dribbled handshakes from 17 addresses and ::1")
        << 25 << false << 17 << 3 << true << Crowd::dribbledHandshakes << false;
    // A stream of strangers from networks never seen before, 40 a second,
    // each with a claim on a seat, beside a phone already waiting: it keeps
    // its seat (handshaking, or upgraded) until it shows the token.
    QTest::newRow("a new phone already waiting, 2 s, beside a stream of fresh networks")
        << 1000 << false << 25 << 0 << false << Crowd::freshIdleWebSockets << true;
    QTest::newRow("a paired phone already waiting, 2 s, beside a stream of fresh networks")
        << 1000 << true << 25 << 0 << false << Crowd::freshIdleWebSockets << true;
    QTest::newRow("a new phone already waiting, 50 ms, beside a stream of fresh networks")
        << 25 << false << 25 << 0 << false << Crowd::freshIdleWebSockets << true;
    QTest::newRow("a paired phone already waiting, 50 ms, beside a stream of fresh networks")
        << 25 << true << 25 << 0 << false << Crowd::freshIdleWebSockets << true;
    QTest::newRow("a new phone already handshaking, 2 s, beside a stream of fresh networks' silent handshakes")
        << 1000 << false << 25 << 0 << false << Crowd::freshSilentHandshakes << true;
    QTest::newRow("a paired phone already handshaking, 2 s, beside a stream of fresh networks' silent handshakes")
        << 1000 << true << 25 << 0 << false << Crowd::freshSilentHandshakes << true;
    // A phone arriving into a room a stream of fresh networks keeps full, 4 a
    // second, fewer than the room holds through a newcomer's grace: it finds
    // a seat past its grace, and keeps it.
    QTest::newRow("a new phone arriving, 2 s, into a room a stream of fresh networks fills")
        << 1000 << false << 250 << 0 << false << Crowd::freshIdleWebSockets << false;
    QTest::newRow("a paired phone arriving, 2 s, into a room a stream of fresh networks fills")
        << 1000 << true << 250 << 0 << false << Crowd::freshIdleWebSockets << false;
    QTest::newRow("a new phone arriving, 50 ms, into a room a stream of fresh networks fills")
        << 25 << false << 250 << 0 << false << Crowd::freshIdleWebSockets << false;
    QTest::newRow("a paired phone arriving, 50 ms, into a room a stream of fresh networks fills")
        << 25 << true << 250 << 0 << false << Crowd::freshIdleWebSockets << false;
}

void TestRelayStrangers::idleReconnectingPeersKeepNoPhoneOut()
{
    QFETCH(int, oneWayMs);
    QFETCH(bool, paired);
    QFETCH(int, addresses);
    QFETCH(int, perAddress);
    QFETCH(bool, ipv6);
    QFETCH(Crowd, kind);
    QFETCH(bool, phoneFirst);
    LogCapture logs;
    RelayRig rig;
    rig.server.stop();
    rig.server.setListenAddress(QHostAddress::Any); // as the app listens: IPv4 peers come mapped into IPv6
    rig.server.start(false);
    QVERIFY(rig.server.isRunning());
    if (paired)
        rig.allowlist.approve(QStringLiteral("PHONE-1"), rig.key.publicPoint());
    if (kind == Crowd::freshIdleWebSockets || kind == Crowd::freshSilentHandshakes) {
        signInBesideAStream(rig, logs, oneWayMs, paired, addresses, kind == Crowd::freshIdleWebSockets, phoneFirst);
        return;
    }

    QList<QHostAddress> crowdFrom;
    for (int host = 2; host < 2 + addresses; ++host)
        for (int i = 0; i < perAddress; ++i)
            crowdFrom << QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
    for (int i = 0; ipv6 && i < perAddress; ++i)
        crowdFrom << QHostAddress::LocalHostIPv6;
    std::unique_ptr<IdleCrowd> idle;
    std::unique_ptr<HandshakeStaller> stallers;
    QElapsedTimer crowdSince;
    crowdSince.start();
    if (kind == Crowd::idleWebSockets) {
        idle = std::make_unique<IdleCrowd>(rig.server.port(), crowdFrom);
    } else {
        stallers = std::make_unique<HandshakeStaller>(rig.server.port(), addressBytes(crowdFrom), kind == Crowd::dribbledHandshakes,
                                                      int(crowdFrom.size()));
        stallers->start();
    }
    const auto reopened = [&] { return idle ? idle->reopened() : stallers->closedByRelay(); };
    QVERIFY2(QTest::qWaitFor([&] { return reopened() > 100; }, 10000),
             qPrintable(QStringLiteral("the crowd holds %1 connections after %2 reopenings").arg(rig.server.connectionCount()).arg(reopened())));
    // One on each address is a wave of fresh networks: until its seats idle
    // past a newcomer's grace, its first comers cannot be told from phones
    // signing in. A crowd of several on each address went idle at once.
    if (perAddress == 1)
        QTest::qWait(std::max(0, int(WaitingRoom::kGraceMs - crowdSince.elapsed())));

    DelayLine line(rig.server.port(), QHostAddress(QStringLiteral("127.0.0.1")), oneWayMs);
    RelayTestClient phone;
    const int stepMs = 4 * oneWayMs + 5000;
    phone.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(line.port())));
    QVERIFY2(QTest::qWaitFor([&] { return phone.socket.state() == QAbstractSocket::ConnectedState || phone.closed; }, stepMs)
                 && !phone.closed,
             qPrintable(QStringLiteral("the phone's WebSocket handshake did not get through the idle crowd; the Mobile tab says: ")
                        + rig.server.peerNotice()));
    const int reopenedBefore = reopened();
    signInThroughItsSocket(rig, phone, paired, stepMs, [] { return QString(); });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(reopened() > reopenedBefore, "the crowd stopped reconnecting while the phone signed in");
    QVERIFY2(rig.server.peerNotice().contains(QStringLiteral("turned away")),
             qPrintable(QStringLiteral("the Mobile tab does not say peers were turned away: ") + rig.server.peerNotice()));
    QVERIFY2(relayLines(logs) < 60, qPrintable(QStringLiteral("%1 relay lines for %2 reopenings:\n").arg(relayLines(logs)).arg(reopened())
                                               + logs.lines().mid(0, 60).join('\n')));
}

// A phone that idles past its grace before its first step (the user looks
// away) while the room fills with newcomers from as many networks is
// displaced, and gets in when it connects again once theirs has passed.
void TestRelayStrangers::aPhoneDisplacedOnceGetsInOnItsNextTry()
{
    RelayRig rig;
    RelayTestClient phone;
    QVERIFY(phone.open(rig.server.port()));
    QTest::qWait(WaitingRoom::kGraceMs);
    QList<QHostAddress> crowdFrom;
    for (int host = 2; host < 2 + WaitingRoom::kTotal; ++host)
        crowdFrom << QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
    IdleCrowd crowd(rig.server.port(), crowdFrom, false);
    QVERIFY2(QTest::qWaitFor([&] { return phone.closed; }, 10000),
             qPrintable(QStringLiteral("the idle phone was not displaced by a full room (%1 waiting)").arg(rig.server.connectionCount())));
    QTRY_COMPARE_WITH_TIMEOUT(crowd.holding(), WaitingRoom::kTotal, 10000);
    QTest::qWait(WaitingRoom::kGraceMs);

    RelayTestClient again;
    QVERIFY2(again.open(rig.server.port()),
             qPrintable(QStringLiteral("the phone displaced once did not get in on its next try; the Mobile tab says: ") + rig.server.peerNotice()));
    QVERIFY2(rig.pairApproved(again).value("result").toObject().value("verified").toBool(),
             qPrintable(QStringLiteral("the phone displaced once did not sign in; the Mobile tab says: ") + rig.server.peerNotice()));
}

void TestRelayStrangers::handshakesThatNeverEndHoldABoundedShare_data()
{
    QTest::addColumn<QList<QHostAddress>>("from");
    QTest::addColumn<bool>("dribble");
    QList<QHostAddress> many;
    for (int host = 2; host < 42; ++host)
        many << QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
    many << QHostAddress::LocalHostIPv6;
    QTest::newRow("silent, from one address") << QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2"))} << false;
    QTest::newRow("silent, from 40 addresses and ::1") << many << false;
    QTest::newRow("dribbling a byte a second, from 40 addresses and ::1") << many << true;
}

// Strangers that open connections as fast as the relay takes them and never
// finish the upgrade hold a few places each and a fixed number in all, each
// for a short while: the app's file handles (and what each costs) stay bounded.
void TestRelayStrangers::handshakesThatNeverEndHoldABoundedShare()
{
    QFETCH(QList<QHostAddress>, from);
    QFETCH(bool, dribble);
    LogCapture logs;
    RelayRig rig;
    rig.server.stop();
    rig.server.setListenAddress(QHostAddress::Any);
    rig.server.start(false);
    QVERIFY(rig.server.isRunning());
    HandshakeStaller stallers(rig.server.port(), addressBytes(from), dribble);
    stallers.start();
    const auto relayHeld = [&] { return socketsAt(rig.server.port()); };
    // The handshaking places, and the few connections the listener has taken
    // from the kernel for the relay's next pass.
    const int bound = WaitingRoom::kTotal + MobileRelayServer::kAcceptsPerPass;
    int peak = 0;
    // Until the relay holds more than its places, or it has seen five times
    // as many connections as the strangers keep open at once.
    QTest::qWaitFor([&] {
        peak = std::max(peak, relayHeld());
        return peak > bound || stallers.attempts() >= 1500;
    }, 20000);
    stallers.stop();
    QVERIFY2(peak <= bound, qPrintable(QStringLiteral("the relay held %1 sockets for connections that never finished their handshake "
                                                      "(%2 opened, %3 closed by the relay): each stranger's connection costs the app "
                                                      "a handle and its memory until Qt's own clock ends it")
                                           .arg(peak).arg(stallers.attempts()).arg(stallers.closedByRelay())));
    QVERIFY2(stallers.attempts() >= 1500,
             qPrintable(QStringLiteral("the relay closed only %1 of %2 connections that never finished their handshake in 20 s, so "
                                       "the strangers could open no more: each held one of the app's handles all that time")
                            .arg(stallers.closedByRelay()).arg(stallers.attempts())));
    QVERIFY2(relayLines(logs) < 30, qPrintable(QStringLiteral("%1 connections that never finished their handshake wrote %2 relay lines:\n")
                                                   .arg(stallers.attempts()).arg(relayLines(logs)) + logs.lines().mid(0, 40).join('\n')));
}

// More networks than the relay keeps a record of go idle (each opens a
// WebSocket and closes it without a token, or is turned away), twice over:
// on their third try every one of them is refused at once, those past the
// table too; a phone that signed in before them gets in from its address.
void TestRelayStrangers::networksPastTheTableStillWaitAfterGoingIdle_data()
{
    QTest::addColumn<QHostAddress>("phoneAt");
    QTest::newRow("IPv4 phone") << QHostAddress(QStringLiteral("127.0.0.1"));
    QTest::newRow("IPv6 phone") << QHostAddress(QStringLiteral("2001:db8:0:7::9"));
}

void TestRelayStrangers::networksPastTheTableStillWaitAfterGoingIdle()
{
    QFETCH(QHostAddress, phoneAt);
    if (phoneAt.protocol() == QAbstractSocket::IPv6Protocol) {
        QProcess ip;
        ip.start(QStringLiteral("ip"), {"-6", "addr", "replace", phoneAt.toString() + "/128", "dev", "lo", "nodad"});
        if (!ip.waitForFinished(5000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
            QSKIP("an IPv6 address can be put on the loopback only in a private network namespace, as scripts/offline runs the tests");
    }
    RelayRig rig;
    rig.server.stop();
    rig.server.setListenAddress(QHostAddress::Any);
    rig.server.start(false);
    QVERIFY(rig.server.isRunning());
    rig.server.setIdleWaitStartMs(60000);
    // The phone's bytes go out from its address.
    DelayLine line(rig.server.port(), phoneAt, 1);
    {
        RelayTestClient phone;
        QVERIFY2(connectsThrough(line, phone), "the phone could not connect on its own");
        QVERIFY2(rig.pairApproved(phone).value("result").toObject().value("verified").toBool(), "the phone did not pair on its own");
        phone.socket.close();
        QTRY_COMPARE(rig.server.connectionCount(), 0);
    }
    constexpr int kNetworks = PeerCooldowns::kMaxNetworks + 204;
    constexpr int kBatch = 32; // no more at once than the listen backlog and the room take
    const QByteArray upgrade("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    const QByteArray ping = clientFrame(R"({"jsonrpc":"2.0","method":"connection.ping","id":"1"})");
    // Each of the networks opens a connection; answers how many were let in
    // (and answered a ping, when `ping`), the others closed.
    const auto tryAll = [&](bool ping_) {
        int letIn = 0;
        for (int first = 0; first < kNetworks; first += kBatch) {
            std::vector<std::unique_ptr<QTcpSocket>> batch;
            for (int n = first; n < std::min(first + kBatch, kNetworks); ++n) {
                auto socket = std::make_unique<QTcpSocket>();
                socket->bind(nthNetwork(n));
                QTcpSocket* raw = socket.get();
                QObject::connect(raw, &QTcpSocket::connected, raw, [raw, &upgrade] { raw->write(upgrade); });
                QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw, &ping, ping_] {
                    const QByteArray got = raw->property("got").toByteArray() + raw->readAll();
                    raw->setProperty("got", got);
                    if (!got.startsWith("HTTP/1.1 101") || !got.contains("\r\n\r\n"))
                        return;
                    if (!ping_) {
                        raw->setProperty("done", true);
                        raw->disconnectFromHost();
                    } else if (!raw->property("pinged").toBool()) {
                        raw->setProperty("pinged", true);
                        raw->write(ping);
                    } else if (got.contains("pong")) {
                        raw->setProperty("done", true);
                        raw->setProperty("letIn", true);
                        raw->disconnectFromHost();
                    }
                });
                const auto gone = [raw] { raw->setProperty("done", true); };
                QObject::connect(raw, &QTcpSocket::disconnected, raw, gone);
                QObject::connect(raw, &QTcpSocket::errorOccurred, raw, gone);
                raw->connectToHost(QHostAddress::LocalHost, rig.server.port());
                batch.push_back(std::move(socket));
            }
            // Each batch as soon as it ends: thousands of them run.
            QElapsedTimer waited;
            waited.start();
            while (!std::all_of(batch.begin(), batch.end(), [](const auto& socket) { return socket->property("done").toBool(); })) {
                if (waited.elapsed() > 10000)
                    return -1;
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            }
            for (const auto& socket : batch)
                letIn += socket->property("letIn").toBool() ? 1 : 0;
        }
        return letIn;
    };
    for (int round = 1; round <= 2; ++round)
        QVERIFY2(tryAll(false) >= 0, qPrintable(QStringLiteral("round %1: a connection neither got its handshake's answer nor was closed").arg(round)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.connectionCount(), 0, 10000);
    const int letIn = tryAll(true);
    QVERIFY2(letIn == 0, qPrintable(QStringLiteral("%1 of %2 networks whose connections went idle twice were let straight back in and "
                                                   "answered (the relay keeps a record of %3): past its table a stranger starts fresh "
                                                   "and keeps its claim on a seat")
                                        .arg(letIn).arg(kNetworks).arg(PeerCooldowns::kMaxNetworks)));
    RelayTestClient again;
    QVERIFY2(connectsThrough(line, again), qPrintable(QStringLiteral("the phone that signed in before the crowd was kept out by the wait of the "
                                                            "networks past the table (closed with %1); the Mobile tab says: %2")
                                                 .arg(int(again.closeCode)).arg(rig.server.peerNotice())));
    QVERIFY2(rig.pairApproved(again).value("result").toObject().value("verified").toBool(),
             qPrintable(QStringLiteral("the phone did not sign in again beside the crowd; the Mobile tab says: ") + rig.server.peerNotice()));
    QCOMPARE(rig.prompts.size(), 1); // paired once, signed in without a prompt after
}

void TestRelayStrangers::aPhoneBackAtItsAddressGetsInBesideItsNetworksIdlePeers_data()
{
    QTest::addColumn<Crowd>("kind");
    QTest::newRow("idle WebSockets") << Crowd::idleWebSockets;
    QTest::newRow("silent handshakes") << Crowd::silentHandshakes;
    QTest::newRow("dribbled handshakes") << Crowd::dribbledHandshakes;
}

// Hosts of the phone's IPv6 /64 idle and reconnect, holding the /64's share
// and making it wait: the phone, back at the address it signed in from,
// gets in and signs in beside them.
void TestRelayStrangers::aPhoneBackAtItsAddressGetsInBesideItsNetworksIdlePeers()
{
    QFETCH(Crowd, kind);
    const QHostAddress phoneAt(QStringLiteral("2001:db8:0:7::9"));
    const QList<QHostAddress> strangersAt{QHostAddress(QStringLiteral("2001:db8:0:7::5")), QHostAddress(QStringLiteral("2001:db8:0:7::6"))};
    for (const QHostAddress& address : QList<QHostAddress>{phoneAt} + strangersAt) {
        QProcess ip;
        ip.start(QStringLiteral("ip"), {"-6", "addr", "replace", address.toString() + "/128", "dev", "lo", "nodad"});
        if (!ip.waitForFinished(5000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
            QSKIP("one /64's addresses can be put on the loopback only in a private network namespace, as scripts/offline runs the tests");
    }
    RelayRig rig;
    rig.server.stop();
    rig.server.setListenAddress(QHostAddress::Any);
    rig.server.start(false);
    QVERIFY(rig.server.isRunning());
    // The phone's bytes go out from its address.
    DelayLine line(rig.server.port(), phoneAt, 1);
    {
        RelayTestClient phone;
        QVERIFY2(connectsThrough(line, phone), "the phone could not connect on its own");
        QVERIFY2(rig.pairApproved(phone).value("result").toObject().value("verified").toBool(), "the phone did not pair on its own");
        phone.socket.close();
        QTRY_COMPARE(rig.server.connectionCount(), 0);
    }
    std::unique_ptr<IdleCrowd> idle;
    std::unique_ptr<HandshakeStaller> stallers;
    if (kind == Crowd::idleWebSockets) {
        idle = std::make_unique<IdleCrowd>(rig.server.port(), strangersAt + strangersAt + strangersAt);
    } else {
        stallers = std::make_unique<HandshakeStaller>(rig.server.port(), addressBytes(strangersAt), kind == Crowd::dribbledHandshakes, 6);
        stallers->start();
    }
    const auto reopened = [&] { return idle ? idle->reopened() : stallers->closedByRelay(); };
    QVERIFY2(QTest::qWaitFor([&] { return reopened() > 50; }, 20000),
             qPrintable(QStringLiteral("the /64's idle peers were closed only %1 times").arg(reopened())));

    RelayTestClient again;
    QVERIFY2(connectsThrough(line, again), qPrintable(QStringLiteral("the phone, back at the address it signed in from, was kept out by idle hosts of its "
                                                       "/64 (%1); the Mobile tab says: %2")
                                            .arg(again.closed ? QStringLiteral("closed with %1").arg(int(again.closeCode))
                                                              : QStringLiteral("its handshake still open after 20 s"))
                                            .arg(rig.server.peerNotice())));
    QVERIFY2(rig.pairApproved(again).value("result").toObject().value("verified").toBool(),
             qPrintable(QStringLiteral("the phone back at its address did not sign in beside its /64's idle hosts; the Mobile tab says: ")
                        + rig.server.peerNotice()));
    QCOMPARE(rig.prompts.size(), 1); // paired once, signed in without a prompt after
    QVERIFY(!again.call("agent.list").contains("error"));
}

QTEST_MAIN(TestRelayStrangers)
#include "tst_relay_strangers.moc"
