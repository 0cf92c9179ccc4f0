#pragma once
// The local relay: a WebSocket server on all interfaces (port 9877) through
// which a phone on the local network reaches the desktop, one phone at a time.
// Each text frame is one JSON-RPC request, handed to the handler; its answer
// goes back on the same connection. Notifications reach authenticated
// connections only.
//
// Guards: handshakes with an Origin header are refused (no web page may open
// it). A connection still in its WebSocket handshake has 3 s and 16 KiB for
// its request, and takes a place among those handshaking, given by the same
// rule as the waiting room's seats (WaitingRoom: a few per network, a fixed
// number in all), so that strangers that never finish cost a bounded number
// of sockets and never keep a phone's handshake out; a network that must wait
// (PeerCooldowns) has its connections closed as they come. Messages are
// capped at 4 MiB, a connection that has not authenticated
// within 30 s is closed (the clock holds while its pairing prompt is open).
// The one phone's slot goes only to a connection that signed in: peers that
// have not wait beside it in the waiting room (WaitingRoom: a few per
// network, a fixed number in all, and one that showed the token never gives
// way), so an idle peer never keeps a phone out. A network whose waiting
// connection goes without trying a token (displaced, turned away, timed out,
// closed) waits before its next one is let in. Until it signs in, a
// connection costs a bounded amount: a few frames a second, of any kind or
// piece of a message (a burst more and it is cut off), 64 KiB a message and
// of unread answers (pongs too), and warnings that
// repeat are folded into one line with a count (FoldedLog). An IPv6 address
// that signed in during this run (the last kRememberedAddresses of them) is a
// network of its own from then on: its /64's idle peers neither take its
// share of places and seats nor make it wait, so a phone reconnecting from it
// gets in beside them (its wrong tokens still count against the /64, and the
// room's totals stay as they are). Wrong tokens are
// counted per peer network over all its connections (every loopback address
// being this one machine's): every three close that network's connections
// and make it wait 5 s (doubling, up to an hour) before it may connect again.
// A revoke closes the device's connections at once. Frames and tokens are
// never logged.
#include "relay/MobileRPC.h"
#include "relay/FoldedLog.h"
#include "relay/PeerCooldowns.h"
#include "relay/PeerPenalties.h"
#include "relay/WaitingRoom.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace velmo {

class MobileRelayHandler;

class MobileRelayServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(quint16 port READ port NOTIFY isRunningChanged)
    Q_PROPERTY(int connectionCount READ connectionCount NOTIFY connectionCountChanged)
    // The last peer the relay turned away or cut off, in words; empty before.
    Q_PROPERTY(QString peerNotice READ peerNotice NOTIFY peerNoticeChanged)

public:
    static constexpr quint16 kDefaultPort = 9877;
    // Signed-in connections (the phone's slot), and those still signing in.
    static constexpr int kConnectionLimit = 1;
    static constexpr int kPendingLimit = WaitingRoom::kTotal;
    static constexpr int kPendingPerNetworkLimit = WaitingRoom::kPerNetwork;
    // What a connection that has not signed in may send and leave unread.
    static constexpr int kStrangerFrameBurst = 20;
    static constexpr int kStrangerFramesPerSecond = 2;
    static constexpr qint64 kStrangerMessageBytes = 64 * 1024;
    static constexpr qint64 kStrangerUnreadBytes = 64 * 1024;
    static constexpr int kUnreadCheckMs = 10;
    static constexpr int kAuthTimeoutMs = 30000;
    // A phone sends its upgrade request as soon as it connects.
    static constexpr int kHandshakeTimeoutMs = 3000;
    static constexpr qint64 kMaxHandshakeBytes = 16 * 1024;
    static constexpr int kWrongTokenLimit = 3;
    static constexpr int kRememberedAddresses = 16;
    // Connections taken from the kernel, and served, in one pass of the event loop.
    static constexpr int kAcceptsPerPass = 16;

    using PortReclaimer = std::function<bool(quint16)>;

    explicit MobileRelayServer(QObject* parent = nullptr);
    ~MobileRelayServer() override;

    // Drawn once at creation and never changed.
    const QString& connectionToken() const { return m_connectionToken; }
    void setHandler(MobileRelayHandler* handler);
    MobileRelayHandler* handler() const { return m_handler; }

    // Tests: port 0 for any free port, shorter time-outs, loopback only.
    void setListenPort(quint16 port) { m_listenPort = port; }
    void setListenAddress(const QHostAddress& address) { m_listenAddress = address; }
    void setAuthTimeoutMs(int ms) { m_authTimeoutMs = ms; }
    void setPenaltyStartMs(int ms) { m_penalties.setStartMs(ms); }
    void setIdleWaitStartMs(int ms) { m_cooldowns.setFirstWaitMs(ms); }
    void setPortReclaimer(PortReclaimer reclaimer) { m_reclaimer = std::move(reclaimer); }
    void setLogFoldMs(int ms) { m_folded.setPeriodMs(ms); }

    // Starts listening without blocking: when the port is taken and
    // `autoReclaimPorts` is on, the reclaim runs on a worker and one retry
    // follows on the main thread. The outcome shows in isRunning and port.
    void start(bool autoReclaimPorts);
    void stop();
    // Sends the notification to every authenticated connection.
    void broadcast(const MobileRPCNotification& notification);

    bool isRunning() const { return m_isRunning; }
    quint16 port() const { return m_port; }
    int connectionCount() const { return int(m_connections.size()); }
    const QString& peerNotice() const { return m_peerNotice; }

signals:
    void isRunningChanged();
    void peerNoticeChanged();
    void connectionCountChanged();
    // A start attempt ended, listening or not.
    void startFinished(bool listening);

private:
    struct Peer {
        QString id;
        QString address;
        QString network; // whose share of the waiting room it takes (peerNetwork)
        QString guesser; // whom its wrong tokens count against (penaltyKey)
        quint64 order = 0; // accept order: of two signed-in connections the later goes
        qint64 acceptedMs = 0;
        bool showedToken = false; // its handshake carried the connection token
        bool triedToken = false; // it sent a handshake: its wrong tokens count as guesses
        bool bounded = true; // the limits of a connection that has not signed in hold
        double frameAllowance = kStrangerFrameBurst;
        qint64 allowanceAtMs = 0;
    };

    // A connection still in its WebSocket handshake.
    struct Arrival {
        QString network;
        QString address;
        qint64 acceptedMs = 0;
    };

    bool listenOnce();
    void setRunning(bool running);
    void scheduleAccepts();
    void acceptTcpConnections();
    void beginHandshake(QTcpSocket* socket);
    bool makeHandshakePlaceFor(QTcpSocket* socket, const Arrival& arrival);
    void inspectHandshake(QTcpSocket* socket);
    void endHandshake(QTcpSocket* socket, const QByteArray& response);
    void acceptConnections();
    void accept(QWebSocket* socket);
    void handleText(QWebSocket* socket, const QString& text);
    void send(QWebSocket* socket, const MobileRPCResponse& response);
    void removeConnection(QWebSocket* socket);
    bool isSignedIn(const Peer& peer) const;
    bool isSecondPhone(QWebSocket* socket) const;
    bool makeRoomFor(QWebSocket* socket);
    void turnAway(QWebSocket* socket, const QString& kind, const QString& logLine, const QString& notice);
    void cutOff(QWebSocket* socket, const QString& kind, const QString& logLine, const QString& notice);
    void takeFrame(QWebSocket* socket);
    bool takeFrameAllowance(Peer& peer);
    void cutOffUnread(QWebSocket* socket);
    void checkUnread();
    void liftBounds(QWebSocket* socket);
    void onFolded(const QString& kind, int repeats);
    void closeGuesser(const QString& guesser);
    void setPeerNotice(const QString& notice);
    void onWrongToken(const QString& connectionId);
    void closeConnections(const QStringList& connectionIds);
    QWebSocket* socketFor(const QString& connectionId) const;
    bool isPenalized(const QHostAddress& address) const;
    // Whose share of places and seats a peer takes, and whose waits it meets.
    QString networkOf(const QHostAddress& address) const;
    void rememberSignedIn(const QString& address);

    QTcpServer* m_listener;
    QWebSocketServer* m_server; // upgrades the connections the listener hands it
    QHash<QTcpSocket*, Arrival> m_handshaking;
    bool m_acceptsScheduled = false;
    QString m_connectionToken;
    QPointer<MobileRelayHandler> m_handler;
    QHash<QWebSocket*, Peer> m_connections;
    quint64 m_nextOrder = 1;
    QString m_peerNotice;
    QElapsedTimer m_clock;
    FoldedLog m_folded;
    QTimer m_unreadCheck; // runs while a connection has not signed in
    // Peer addresses that sent wrong tokens, and how long each is refused.
    PeerPenalties m_penalties;
    // Networks whose waiting connections went without showing the token.
    PeerCooldowns m_cooldowns;
    // IPv6 addresses that signed in during this run, the latest last.
    QStringList m_signedInAddresses;
    PortReclaimer m_reclaimer;
    quint16 m_listenPort = kDefaultPort;
    QHostAddress m_listenAddress = QHostAddress::Any;
    int m_authTimeoutMs = kAuthTimeoutMs;
    bool m_isRunning = false;
    bool m_starting = false;
    // Between start() and stop(): a reclaim that ends after stop() must not listen.
    bool m_wantsListening = false;
    quint16 m_port = 0;
};

} // namespace velmo
