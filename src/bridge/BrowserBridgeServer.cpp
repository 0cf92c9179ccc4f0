#include "bridge/BrowserBridgeServer.h"

#include "core/Log.h"
#include "bridge/BridgeProof.h"
#include "bridge/BridgeToken.h"
#include "bridge/HandshakeCheck.h"
#include "bridge/LoopbackPeer.h"

#include <QStringBuilder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <unistd.h>
#include <utility>

namespace velmo {
namespace {

// A real tool asks for the proof and hands its handshake over at once.
constexpr int kHandshakeTimeoutMs = 3000;
// Refusals are told once each, then counted: one line a window, whatever the peers send.
constexpr int kRefusalWindowMs = 10000;
constexpr int kPreviewCharacters = 200;
constexpr int kHexDumpBytes = 100;
constexpr char kProofGivenProperty[] = "velmoProofGiven";

QString hexDump(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.left(kHexDumpBytes).toHex(' '));
}

} // namespace

BrowserBridgeServer::BrowserBridgeServer(QObject* parent)
    : QObject(parent),
      m_upgrader(new QWebSocketServer(QStringLiteral("%1.browserbridge").arg(QLatin1String(kBundleIdentifier)),
                                      QWebSocketServer::NonSecureMode, this)),
      m_tokenPath(BridgeToken::defaultPath())
{
    m_peerUid = [](quint16 peerPort, quint16 serverPort) { return loopbackPeerUid(peerPort, serverPort); };
    m_refusalWindow.setInterval(kRefusalWindowMs);
    m_refusalWindow.setSingleShot(true);
    connect(&m_refusalWindow, &QTimer::timeout, this, &BrowserBridgeServer::endRefusalWindow);
    m_upgrader->setMaxPendingConnections(kMaxConnections);
    connect(m_upgrader, &QWebSocketServer::newConnection, this, &BrowserBridgeServer::acceptWebSocket);
}

BrowserBridgeServer::~BrowserBridgeServer()
{
    if (m_listener || !m_connections.isEmpty())
        stop();
}

void BrowserBridgeServer::setDelegate(BrowserBridgeDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

BrowserBridgeDelegate* BrowserBridgeServer::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr; // destroyed since it was set
    return m_delegate;
}

void BrowserBridgeServer::start(bool autoReclaimPorts)
{
    if (m_isRunning) {
        logDebug(browser) << QStringLiteral("bridge: Server already running on port %1").arg(m_port);
        return;
    }
    m_token = BridgeToken::generate();
    if (const auto failure = BridgeToken::write(m_token, m_tokenPath)) {
        // Without a readable token no client could connect; refuse to run open.
        logError(browser) << QStringLiteral("bridge: Failed to write bridge token to %1: %2").arg(m_tokenPath, describe(*failure));
        logError(browser) << QStringLiteral("bridge: Failed to start browser bridge server on port %1").arg(m_listenPort);
        setStartError(BridgeStartError::tokenNotWritten);
        return;
    }
    auto failure = startListener(m_listenPort);
    if (failure && autoReclaimPorts && m_listenPort != 0) {
        logInfo(browser) << QStringLiteral("bridge: Port %1 in use \u2014 attempting to reclaim from stale Velmo process").arg(m_listenPort);
        if (m_reclaimer && m_reclaimer(m_listenPort))
            failure = startListener(m_listenPort);
    }
    if (!failure) {
        setStartError(std::nullopt);
        return;
    }
    logError(browser) << QStringLiteral("bridge: Failed to start browser bridge server on port %1").arg(m_listenPort);
    // Only a process of this user that runs this app is ever reclaimed; anything
    // else keeps the port, and the agents' tools refuse to talk to it.
    setStartError(*failure == QAbstractSocket::AddressInUseError ? BridgeStartError::portHeld : BridgeStartError::notListening);
}

void BrowserBridgeServer::setStartError(std::optional<BridgeStartError> error)
{
    if (m_startError == error)
        return;
    m_startError = error;
    emit startErrorChanged();
}

QString BrowserBridgeServer::startErrorText() const
{
    if (!m_startError)
        return {};
    return describe(*m_startError, m_listenPort);
}

QString describe(BridgeStartError error, quint16 port)
{
    switch (error) {
    case BridgeStartError::tokenNotWritten:
        return QStringLiteral("The agents' bridge could not start: Velmo could not write its access token. "
                              "The agents' browser and memory tools will not work until Velmo restarts.");
    case BridgeStartError::portHeld:
        return QStringLiteral("The agents' bridge could not start: port %1 is held by another process. "
                              "The agents' browser and memory tools will not work until that process ends "
                              "and Velmo restarts.").arg(port);
    case BridgeStartError::notListening:
        return QStringLiteral("The agents' bridge could not listen on port %1. "
                              "The agents' browser and memory tools will not work until Velmo restarts.").arg(port);
    }
    return {};
}

std::optional<QAbstractSocket::SocketError> BrowserBridgeServer::startListener(quint16 port)
{
    auto* listener = new QTcpServer(this);
    listener->setMaxPendingConnections(kMaxConnections);
    if (!listener->listen(QHostAddress::LocalHostIPv6, port)) {
        logWarning(browser) << QStringLiteral("bridge: Failed to start listener on port %1: %2").arg(port).arg(listener->errorString());
        logWarning(browser) << QStringLiteral("bridge: Failed to bind browser bridge on port %1").arg(port);
        const QAbstractSocket::SocketError error = listener->serverError();
        delete listener;
        return error;
    }
    connect(listener, &QTcpServer::newConnection, this, &BrowserBridgeServer::acceptTcpConnections);
    m_listener = listener;
    setRunning(true, listener->serverPort());
    logInfo(browser) << QStringLiteral("bridge: Browser bridge server listening on port %1").arg(m_port);
    return std::nullopt;
}

void BrowserBridgeServer::setRunning(bool running, quint16 port)
{
    const bool runningChanged = m_isRunning != running;
    const bool portChangedNow = m_port != port;
    m_isRunning = running;
    m_port = port;
    if (portChangedNow)
        emit portChanged();
    if (runningChanged)
        emit isRunningChanged();
}

void BrowserBridgeServer::acceptTcpConnections()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        // Another user's process could never know the token: it takes no place.
        if (const auto uid = m_peerUid(socket->peerPort(), m_port); uid && *uid != ::getuid()) {
            refuse(socket, "HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                   QStringLiteral("a process of another user (uid %1)").arg(*uid));
            continue;
        }
        // Connections still handshaking have places of their own: idle ones never take a tool's.
        if (m_handshaking.size() >= kMaxHandshaking || m_connections.size() >= kMaxConnections) {
            noteBusy();
            refuse(socket, "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                   m_connections.size() >= kMaxConnections ? QStringLiteral("connection limit of %1 reached").arg(kMaxConnections)
                                                          : QStringLiteral("%1 connections still handshaking").arg(kMaxHandshaking));
            continue;
        }
        m_handshaking.insert(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectHandshake(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_handshaking.remove(socket))
                socket->deleteLater();
        });
        QTimer::singleShot(kHandshakeTimeoutMs, socket, [this, socket] {
            if (m_handshaking.contains(socket))
                refuse(socket, "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                       QStringLiteral("handshake timed out"));
        });
        if (socket->bytesAvailable() > 0)
            inspectHandshake(socket);
    }
}

void BrowserBridgeServer::inspectHandshake(QTcpSocket* socket)
{
    if (!m_handshaking.contains(socket))
        return;
    const bool proofGiven = socket->property(kProofGivenProperty).toBool();
    const HandshakeRead read = checkHandshake(socket->peek(kMaxHandshakeBytes + 1), m_token, proofGiven);
    if (read.verdict == HandshakeVerdict::incomplete)
        return;
    if (read.verdict == HandshakeVerdict::proofAsked) {
        // The proof request is consumed; the WebSocket handshake follows on this connection.
        socket->read(read.length);
        socket->setProperty(kProofGivenProperty, true);
        socket->write(bridgeProofResponse(m_token, read.nonce));
        if (socket->bytesAvailable() > 0)
            inspectHandshake(socket);
        return;
    }
    if (read.verdict != HandshakeVerdict::accepted) {
        refuse(socket, refusalResponse(read.verdict), describe(read.verdict));
        return;
    }
    // The request stays unread in the socket's buffer for the WebSocket upgrade.
    m_handshaking.remove(socket);
    socket->disconnect(this);
    m_upgrader->handleConnection(socket);
}

void BrowserBridgeServer::refuse(QTcpSocket* socket, const QByteArray& response, const QString& reason)
{
    tellRefusal(reason);
    m_handshaking.remove(socket);
    socket->disconnect(this);
    socket->write(response);
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

// The first refusal of a reason is told at once; those after it in the window
// are counted and told in one line when it ends.
void BrowserBridgeServer::tellRefusal(const QString& reason)
{
    if (!m_refusalWindow.isActive())
        m_refusalWindow.start();
    int& count = m_refusalCounts[reason];
    if (count++ == 0)
        logWarning(browser) << QStringLiteral("bridge: Refused connection: ") + reason;
}

void BrowserBridgeServer::noteBusy()
{
    m_busyInWindow = true;
    if (m_busy)
        return;
    m_busy = true;
    emit busyChanged();
}

void BrowserBridgeServer::endRefusalWindow()
{
    for (auto it = m_refusalCounts.cbegin(); it != m_refusalCounts.cend(); ++it) {
        if (it.value() > 1)
            logWarning(browser) << QStringLiteral("bridge: Refused %1 more connections in %2 s: %3")
                                       .arg(it.value() - 1).arg(kRefusalWindowMs / 1000).arg(it.key());
    }
    const bool refusedAny = !m_refusalCounts.isEmpty();
    m_refusalCounts.clear();
    // Busy until a whole window passes without a connection turned away for room.
    const bool busyNow = std::exchange(m_busyInWindow, false);
    if (refusedAny)
        m_refusalWindow.start();
    if (m_busy && !busyNow) {
        m_busy = false;
        emit busyChanged();
    }
}

QString BrowserBridgeServer::busyText() const
{
    if (!m_busy)
        return {};
    return QStringLiteral("The agents' bridge is busy: other connections hold all its places, so agents' browser and "
                          "memory tools are turned away until they close.");
}

void BrowserBridgeServer::acceptWebSocket()
{
    while (m_upgrader->hasPendingConnections()) {
        QWebSocket* connection = m_upgrader->nextPendingConnection();
        logInfo(browser) << QStringLiteral("bridge: New client connection");
        connection->setParent(this);
        connection->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
        connection->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
        connect(connection, &QWebSocket::textMessageReceived, this,
                [this, connection](const QString& text) { handleTextMessage(connection, text); });
        connect(connection, &QWebSocket::binaryMessageReceived, this, [] {
            logWarning(browser) << QStringLiteral("bridge: Received unexpected binary message");
        });
        connect(connection, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [connection] {
            logError(browser) << QStringLiteral("bridge: Connection failed: ") + connection->errorString();
        });
        connect(connection, &QWebSocket::disconnected, this, [this, connection] {
            logInfo(browser) << QStringLiteral("bridge: Connection cancelled");
            removeConnection(connection);
        });
        m_connections.append(connection);
        emit connectionCountChanged();
        logInfo(browser) << QStringLiteral("bridge: Connection ready");
        notifyConnectionState();
    }
}

void BrowserBridgeServer::handleTextMessage(QWebSocket* connection, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    logInfoText(browser, QLatin1StringView("bridge: Received message (") % QString::number(bytes.size())
                             % QLatin1StringView(" bytes)"));
    logDebug(browser) << QStringLiteral("bridge: Received message (%1 bytes): %2...").arg(bytes.size()).arg(text.left(kPreviewCharacters));

    auto decoded = BrowserMessage::decode(bytes);
    if (!decoded) {
        answerUndecodable(connection, text, decoded.error());
        return;
    }
    BrowserMessage message = std::move(decoded.value());
    message.replyRoute = m_nextRoute++;
    m_pending.insert(message.replyRoute, PendingReply{connection, message.id});
    m_latestRouteForId.insert(message.id, message.replyRoute);

    // Handed over on a later turn of the event loop, as the delegate expects.
    QMetaObject::invokeMethod(this, [this, message = std::move(message)] {
        if (BrowserBridgeDelegate* target = delegate())
            target->bridgeDidReceiveMessage(message);
    }, Qt::QueuedConnection);
}

void BrowserBridgeServer::answerUndecodable(QWebSocket* connection, const QString& text, const QString& error)
{
    const QByteArray bytes = text.toUtf8();
    logError(browser) << QStringLiteral("bridge: Failed to decode message: ") + error;
    // The raw text may hold page scripts or memory contents: debug only, cut.
    logDebug(browser) << QStringLiteral("bridge: Raw message text: ") + text.left(kPreviewCharacters);
    logDebug(browser) << QStringLiteral("bridge: Raw data (hex): ") + hexDump(bytes);

    BrowserResponse reply;
    reply.id = QStringLiteral("unknown");
    reply.success = false;
    reply.error = QStringLiteral("Invalid message format: ") + error;
    writeResponse(connection, reply);
}

std::optional<BrowserBridgeServer::PendingReply> BrowserBridgeServer::takePending(const BrowserResponse& response)
{
    quint64 route = response.replyRoute;
    if (route == 0)
        route = m_latestRouteForId.value(response.id);
    const auto found = m_pending.constFind(route);
    if (route == 0 || found == m_pending.constEnd() || found->id != response.id)
        return std::nullopt;
    PendingReply pending = *found;
    m_pending.erase(found);
    if (m_latestRouteForId.value(response.id) == route)
        m_latestRouteForId.remove(response.id);
    return pending;
}

void BrowserBridgeServer::sendResponse(const BrowserResponse& response)
{
    const auto pending = takePending(response);
    if (!pending || !pending->connection) {
        logWarning(browser) << QStringLiteral("bridge: No connection found for message ID: ") + response.id;
        return;
    }
    writeResponse(pending->connection, response);
}

void BrowserBridgeServer::writeResponse(QWebSocket* connection, const BrowserResponse& response)
{
    const QByteArray bytes = response.encode();
    if (connection->state() != QAbstractSocket::ConnectedState) {
        logError(browser) << QStringLiteral("bridge: Failed to send response: the connection is closed");
        return;
    }
    const qint64 sent = connection->sendTextMessage(QString::fromUtf8(bytes));
    connection->flush();
    if (sent < bytes.size())
        logError(browser) << QStringLiteral("bridge: Failed to send response: ") + connection->errorString();
    else
        logDebug(browser) << QStringLiteral("bridge: Response sent for ID: ") + response.id;
}

void BrowserBridgeServer::removeConnection(QWebSocket* connection)
{
    if (!m_connections.removeAll(connection))
        return;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->connection == connection || !it->connection) {
            if (m_latestRouteForId.value(it->id) == it.key())
                m_latestRouteForId.remove(it->id);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    connection->deleteLater();
    emit connectionCountChanged();
    notifyConnectionState();
}

void BrowserBridgeServer::dropAllConnections()
{
    const QList<QWebSocket*> dropped = std::exchange(m_connections, {});
    m_pending.clear();
    m_latestRouteForId.clear();
    for (QWebSocket* connection : dropped) {
        connection->disconnect(this);
        connection->close(QWebSocketProtocol::CloseCodeGoingAway);
        connection->deleteLater();
        logInfo(browser) << QStringLiteral("bridge: Connection cancelled");
    }
    for (QTcpSocket* socket : std::exchange(m_handshaking, {})) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (!dropped.isEmpty()) {
        emit connectionCountChanged();
        notifyConnectionState();
    }
}

void BrowserBridgeServer::notifyConnectionState()
{
    // Told on a later turn, with the state at that moment.
    QMetaObject::invokeMethod(this, [this] {
        if (BrowserBridgeDelegate* target = delegate())
            target->bridgeConnectionStateChanged(!m_connections.isEmpty());
    }, Qt::QueuedConnection);
}

void BrowserBridgeServer::stop()
{
    logInfo(browser) << QStringLiteral("bridge: Stopping browser bridge server");
    dropAllConnections();
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
        logInfo(browser) << QStringLiteral("bridge: Server cancelled");
    }
    setRunning(false, 0);
}

void BrowserBridgeServer::softReset()
{
    logInfo(browser) << QStringLiteral("bridge: Dropping %1 connection(s) (soft reset)").arg(m_connections.size());
    dropAllConnections();
}

} // namespace velmo
