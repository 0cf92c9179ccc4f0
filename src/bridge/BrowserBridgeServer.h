#pragma once
// The application's local WebSocket server for bridge commands: IPv6 loopback
// (::1) port 9876 only. Each text message is one BrowserMessage; the server
// remembers which connection asked, hands the message to its delegate and
// writes the delegate's reply back to that connection.
//
// Access: every handshake must carry the token of ~/.velmo/bridge-token
// (renewed at each start) in X-Velmo-Token and no Origin header; messages are
// capped at 16 MiB and connections at 64. A connection of another user is
// refused at once; those still handshaking have 16 places of their own and
// 3 s each, so idle ones never take a proved tool's place, and a tool that
// finds them all taken is told the bridge is busy (503). Refusals are logged
// once each and then counted, one line per 10 s. Before its handshake a client may
// ask the server to prove it knows the token (BridgeProof.h), so that it
// never hands the token to another process that holds the port.
#include "bridge/BrowserBridgeDelegate.h"
#include "bridge/BrowserResponse.h"

#include <QAbstractSocket>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>
#include <sys/types.h>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace velmo {

// Why the last start left the bridge without a listener.
enum class BridgeStartError { tokenNotWritten, portHeld, notListening };
QString describe(BridgeStartError error, quint16 port);

class BrowserBridgeServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(quint16 port READ port NOTIFY portChanged)
    Q_PROPERTY(int connectionCount READ connectionCount NOTIFY connectionCountChanged)
    // Empty while listening or before a start; else why the bridge is down, in words.
    Q_PROPERTY(QString startErrorText READ startErrorText NOTIFY startErrorChanged)
    // Empty unless a connection was turned away for room in the last 10 s, in words.
    Q_PROPERTY(QString busyText READ busyText NOTIFY busyChanged)

public:
    static constexpr quint16 kDefaultPort = 9876;
    static constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxHandshaking = 16;

    // Frees a port held by a stale copy of the application (reclaimPort).
    using PortReclaimer = std::function<bool(quint16)>;
    // The uid of the process on the other end of a loopback connection, if known.
    using PeerUid = std::function<std::optional<uid_t>(quint16 peerPort, quint16 serverPort)>;

    explicit BrowserBridgeServer(QObject* parent = nullptr);
    ~BrowserBridgeServer() override;

    // The delegate is not owned; a QObject delegate is dropped when destroyed.
    void setDelegate(BrowserBridgeDelegate* delegate);
    BrowserBridgeDelegate* delegate() const;

    void setPortReclaimer(PortReclaimer reclaimer) { m_reclaimer = std::move(reclaimer); }
    // Read from the kernel's socket table unless set.
    void setPeerUid(PeerUid peerUid) { m_peerUid = std::move(peerUid); }
    // Port to listen on (tests use 0 for any free port); 9876 by default.
    void setListenPort(quint16 port) { m_listenPort = port; }
    // Where the token is written; ~/.velmo/bridge-token by default.
    void setTokenPath(const QString& path) { m_tokenPath = path; }
    QString tokenPath() const { return m_tokenPath; }

    // Starts listening; on failure with `autoReclaimPorts`, reclaims the port
    // and tries once more. The outcome shows in isRunning, port and the log.
    void start(bool autoReclaimPorts);
    // Drops every connection and the listener.
    void stop();
    // Drops every connection and pending reply; keeps listening.
    void softReset();
    // Writes the reply to the connection that sent its request.
    void sendResponse(const BrowserResponse& response);

    bool isRunning() const { return m_isRunning; }
    quint16 port() const { return m_port; }
    int connectionCount() const { return int(m_connections.size()); }
    std::optional<BridgeStartError> startError() const { return m_startError; }
    QString startErrorText() const;
    QString busyText() const;

signals:
    void busyChanged();
    void startErrorChanged();
    void isRunningChanged();
    void portChanged();
    void connectionCountChanged();

private:
    struct PendingReply {
        QPointer<QWebSocket> connection;
        QString id;
    };

    // The listen error, none once listening.
    std::optional<QAbstractSocket::SocketError> startListener(quint16 port);
    void setStartError(std::optional<BridgeStartError> error);
    void setRunning(bool running, quint16 port);
    void acceptTcpConnections();
    void inspectHandshake(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, const QByteArray& response, const QString& reason);
    void tellRefusal(const QString& reason);
    void noteBusy();
    void endRefusalWindow();
    void acceptWebSocket();
    void handleTextMessage(QWebSocket* connection, const QString& text);
    void answerUndecodable(QWebSocket* connection, const QString& text, const QString& error);
    void removeConnection(QWebSocket* connection);
    void writeResponse(QWebSocket* connection, const BrowserResponse& response);
    void dropAllConnections();
    void notifyConnectionState();
    std::optional<PendingReply> takePending(const BrowserResponse& response);

    QTcpServer* m_listener = nullptr;
    QWebSocketServer* m_upgrader = nullptr;
    QList<QWebSocket*> m_connections;
    QSet<QTcpSocket*> m_handshaking;
    // Route handle -> the connection owed the reply; id -> its latest route.
    QHash<quint64, PendingReply> m_pending;
    QHash<QString, quint64> m_latestRouteForId;
    quint64 m_nextRoute = 1;

    BrowserBridgeDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    PortReclaimer m_reclaimer;
    PeerUid m_peerUid;
    QTimer m_refusalWindow;
    QHash<QString, int> m_refusalCounts;
    bool m_busyInWindow = false;
    bool m_busy = false;
    quint16 m_listenPort = kDefaultPort;
    QString m_tokenPath;
    QByteArray m_token;
    bool m_isRunning = false;
    quint16 m_port = 0;
    std::optional<BridgeStartError> m_startError;
};

} // namespace velmo
