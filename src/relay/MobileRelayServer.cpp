#include "relay/MobileRelayServer.h"

#include "core/Log.h"
#include "core/OffThread.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRelayHandler.h"
#include "relay/RelayCrypto.h"

#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <qcoro/qcorotask.h>

namespace velmo {

MobileRelayServer::MobileRelayServer(QObject* parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("%1.mobilerelay").arg(QLatin1String(kBundleIdentifier)),
                                    QWebSocketServer::NonSecureMode, this)),
      m_connectionToken(makeConnectionToken())
{
    m_server->setHandshakeTimeout(kHandshakeTimeoutMs);
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this, [](QWebSocketCorsAuthenticator* check) {
        // Browsers always send an Origin; the phone app never does.
        if (!check->origin().isEmpty()) {
            logWarning(relay) << QStringLiteral("server: refused a handshake with an Origin header");
            check->setAllowed(false);
        }
    });
    connect(m_server, &QWebSocketServer::newConnection, this, &MobileRelayServer::acceptConnections);
}

MobileRelayServer::~MobileRelayServer()
{
    stop();
}

void MobileRelayServer::setHandler(MobileRelayHandler* handler)
{
    if (m_handler)
        m_handler->disconnect(this);
    m_handler = handler;
    if (!handler)
        return;
    connect(handler, &MobileRelayHandler::notify, this, &MobileRelayServer::broadcast);
    connect(handler, &MobileRelayHandler::wrongToken, this, &MobileRelayServer::onWrongToken);
    connect(handler, &MobileRelayHandler::connectionsRevoked, this, &MobileRelayServer::closeConnections);
}

void MobileRelayServer::start(bool autoReclaimPorts)
{
    if (m_isRunning) {
        logDebug(relay) << QStringLiteral("server: mobile relay already running on port %1").arg(m_port);
        return;
    }
    m_wantsListening = true;
    if (m_starting)
        return; // the reclaim under way listens when it ends
    if (listenOnce()) {
        emit startFinished(true);
        return;
    }
    if (!autoReclaimPorts || !m_reclaimer || m_listenPort == 0) {
        logError(relay) << QStringLiteral("server: failed to start mobile relay server on port %1").arg(m_listenPort);
        emit startFinished(false);
        return;
    }
    // Reclaiming waits on another process; it must not stall the GUI thread.
    logInfo(relay) << QStringLiteral("server: port %1 in use \u2014 attempting to reclaim from stale Velmo process").arg(m_listenPort);
    m_starting = true;
    const PortReclaimer reclaimer = m_reclaimer;
    const quint16 port = m_listenPort;
    runOffThread(this, [reclaimer, port] { return reclaimer(port); }, [this](bool reclaimed) {
        m_starting = false;
        // Switched off while the reclaim ran: stay off.
        if (!m_wantsListening) {
            logInfo(relay) << QStringLiteral("server: mobile relay was switched off while reclaiming its port; not listening");
            emit startFinished(false);
            return;
        }
        const bool listening = reclaimed && listenOnce();
        if (!listening)
            logError(relay) << QStringLiteral("server: failed to start mobile relay server on port %1").arg(m_listenPort);
        emit startFinished(listening);
    });
}

bool MobileRelayServer::listenOnce()
{
    if (!m_server->listen(m_listenAddress, m_listenPort)) {
        logWarning(relay) << QStringLiteral("server: failed to bind mobile relay on port %1: %2").arg(m_listenPort).arg(m_server->errorString());
        return false;
    }
    m_port = m_server->serverPort();
    setRunning(true);
    logInfo(relay) << QStringLiteral("server: mobile relay server listening on port %1").arg(m_port);
    return true;
}

void MobileRelayServer::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}

void MobileRelayServer::stop()
{
    m_wantsListening = false;
    if (!m_isRunning && m_connections.isEmpty())
        return;
    logInfo(relay) << QStringLiteral("server: stopping mobile relay server");
    const QList<QWebSocket*> sockets = m_connections.keys();
    m_connections.clear();
    for (QWebSocket* socket : sockets) {
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        socket->deleteLater();
    }
    m_server->close();
    m_port = 0;
    setRunning(false);
    emit connectionCountChanged();
}

void MobileRelayServer::acceptConnections()
{
    while (m_server->hasPendingConnections())
        accept(m_server->nextPendingConnection());
}

bool MobileRelayServer::isPenalized(const QHostAddress& address) const
{
    return m_penalties.isPenalized(penaltyKey(address), QDateTime::currentDateTimeUtc());
}

void MobileRelayServer::accept(QWebSocket* socket)
{
    socket->setParent(this);
    if (isPenalized(socket->peerAddress())) {
        logWarning(relay) << QStringLiteral("server: refused a connection from a peer that is waiting after wrong tokens");
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket->deleteLater();
        return;
    }
    const QString address = socket->peerAddress().toString();
    if (!hasRoomFor(address)) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket->deleteLater();
        return;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    logInfo(relay) << QStringLiteral("server: new mobile client connection (%1)").arg(idPrefix(id));
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxTransportBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxTransportBytes));
    m_connections.insert(socket, Peer{id, address, penaltyKey(socket->peerAddress()), m_nextOrder++});
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { handleText(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        logInfo(relay) << QStringLiteral("server: mobile connection cancelled");
        removeConnection(socket);
    });
    // The sign-in clock never closes a connection while the user decides on
    // its pairing prompt: it gives it another period instead.
    auto* authTimer = new QTimer(socket);
    authTimer->setSingleShot(true);
    connect(authTimer, &QTimer::timeout, this, [this, socket, authTimer, id] {
        if (!m_connections.contains(socket) || (m_handler && m_handler->isAuthenticated(id)))
            return;
        if (m_handler && m_handler->isAwaitingApproval(id)) {
            authTimer->start(m_authTimeoutMs);
            return;
        }
        logWarning(relay) << QStringLiteral("server: closing connection %1: not authenticated in time").arg(idPrefix(id));
        setPeerNotice(QStringLiteral("A device at %1 connected but did not sign in within %2 s; it was disconnected.")
                          .arg(m_connections.value(socket).address).arg((m_authTimeoutMs + 999) / 1000));
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    });
    authTimer->start(m_authTimeoutMs);
    logInfo(relay) << QStringLiteral("server: mobile connection ready");
    emit connectionCountChanged();
}

bool MobileRelayServer::isSignedIn(const Peer& peer) const
{
    return m_handler && m_handler->isAuthenticated(peer.id);
}

// Only a signed-in connection holds the phone's slot. Those still signing in
// wait beside it, a few per address and a few in all; when all are taken the
// oldest that is not before the user's prompt makes way, so that a phone
// signing in gets in however often an idle peer comes back.
bool MobileRelayServer::hasRoomFor(const QString& address)
{
    int signedIn = 0;
    int pending = 0;
    int pendingHere = 0;
    QWebSocket* oldest = nullptr;
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (isSignedIn(*it)) {
            ++signedIn;
            continue;
        }
        ++pending;
        pendingHere += it->address == address ? 1 : 0;
        const bool mayMakeWay = !m_handler || !m_handler->isAwaitingApproval(it->id);
        if (mayMakeWay && (!oldest || it->order < m_connections.value(oldest).order))
            oldest = it.key();
    }
    if (signedIn >= kConnectionLimit) {
        logWarning(relay) << QStringLiteral("server: connection limit reached (1), rejecting new connection");
        return false;
    }
    if (pendingHere >= kPendingPerAddressLimit) {
        logWarning(relay) << QStringLiteral("server: %1 connections from one address are still signing in, rejecting new connection")
                                 .arg(pendingHere);
        return false;
    }
    if (pending < kPendingLimit)
        return true;
    if (!oldest) {
        logWarning(relay) << QStringLiteral("server: every waiting connection is before the user, rejecting new connection");
        return false;
    }
    logWarning(relay) << QStringLiteral("server: closing connection %1, the oldest still signing in, to make room")
                             .arg(idPrefix(m_connections.value(oldest).id));
    oldest->close(QWebSocketProtocol::CloseCodePolicyViolated);
    removeConnection(oldest);
    return true;
}

void MobileRelayServer::handleText(QWebSocket* socket, const QString& text)
{
    const auto peer = m_connections.constFind(socket);
    if (peer == m_connections.constEnd())
        return;
    // A peer made to wait is heard no more on any connection that has not signed in.
    if (!isSignedIn(*peer) && m_penalties.isPenalized(peer->guesser, QDateTime::currentDateTimeUtc()))
        return;
    const QByteArray bytes = text.toUtf8();
    logInfo(relay) << QStringLiteral("server: received RPC (%1 bytes)").arg(bytes.size());
    if (bytes.size() > kMaxMessageBytes) {
        logWarning(relay) << QStringLiteral("server: refused an RPC of %1 bytes: over the message limit").arg(bytes.size());
        send(socket, MobileRPCResponse::tooLarge(bytes));
        return;
    }
    QString error;
    auto request = MobileRPCRequest::decode(bytes, &error);
    if (!request) {
        logError(relay) << QStringLiteral("server: failed to decode RPC request: ") + error;
        send(socket, MobileRPCResponse::failure(QStringLiteral("unknown"), RelayError::parseError, QStringLiteral("Invalid JSON-RPC request")));
        return;
    }
    if (!m_handler) {
        send(socket, MobileRPCResponse::failure(request->id, RelayError::internalError, QStringLiteral("No handler configured")));
        return;
    }
    // Each request runs on its own; a slow one does not hold back the next.
    QPointer<QWebSocket> weak(socket);
    QPointer<MobileRelayServer> self(this);
    [](QPointer<MobileRelayServer> self, QPointer<QWebSocket> weak, QPointer<MobileRelayHandler> handler, MobileRPCRequest request,
       QString id) -> QCoro::Task<> {
        const MobileRPCResponse response = co_await handler->handleRequest(std::move(request), id);
        if (!self || !weak || !self->m_connections.contains(weak))
            co_return;
        if (self->isSecondPhone(weak)) {
            logWarning(relay) << QStringLiteral("server: connection limit reached (1), closing a second signed-in connection");
            weak->close(QWebSocketProtocol::CloseCodePolicyViolated);
            co_return;
        }
        self->send(weak, response);
    }(self, weak, m_handler, std::move(*request), peer->id);
}

// Two phones signed in on two waiting connections at once: the later one goes.
bool MobileRelayServer::isSecondPhone(QWebSocket* socket) const
{
    const Peer peer = m_connections.value(socket);
    if (!isSignedIn(peer))
        return false;
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (it.key() != socket && isSignedIn(*it) && it->order < peer.order)
            return true;
    }
    return false;
}

void MobileRelayServer::send(QWebSocket* socket, const MobileRPCResponse& response)
{
    socket->sendTextMessage(QString::fromUtf8(response.encode()));
}

void MobileRelayServer::broadcast(const MobileRPCNotification& notification)
{
    const QString text = QString::fromUtf8(notification.encode());
    int sent = 0;
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (!m_handler || !m_handler->isAuthenticated(it->id) || !it.key()->isValid())
            continue;
        it.key()->sendTextMessage(text);
        ++sent;
    }
    logDebug(relay) << QStringLiteral("server: broadcast: method=%1 totalConns=%2 readyConns=%3")
                           .arg(notification.method).arg(m_connections.size()).arg(sent);
}

void MobileRelayServer::removeConnection(QWebSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const QString id = it->id;
    m_connections.erase(it);
    socket->deleteLater();
    if (m_handler)
        m_handler->connectionRemoved(id);
    logInfo(relay) << QStringLiteral("server: mobile client disconnected (%1 remaining)").arg(m_connections.size());
    emit connectionCountChanged();
}

QWebSocket* MobileRelayServer::socketFor(const QString& connectionId) const
{
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (it->id == connectionId)
            return it.key();
    }
    return nullptr;
}

void MobileRelayServer::onWrongToken(const QString& connectionId)
{
    QWebSocket* socket = socketFor(connectionId);
    if (!socket)
        return;
    const Peer peer = m_connections.value(socket);
    const auto penalty = m_penalties.strike(peer.guesser, QDateTime::currentDateTimeUtc(), kWrongTokenLimit);
    if (!penalty)
        return;
    logWarning(relay) << QStringLiteral("server: three wrong connection tokens from one address \u2014 closing its connections, peer waits %1 ms").arg(*penalty);
    setPeerNotice(QStringLiteral("A device at %1 sent wrong connection tokens; it must wait %2 s before it may try again.")
                      .arg(peer.address).arg((*penalty + 999) / 1000));
    closeGuesser(peer.guesser);
}

void MobileRelayServer::closeGuesser(const QString& guesser)
{
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (it->guesser == guesser && !isSignedIn(*it))
            it.key()->close(QWebSocketProtocol::CloseCodePolicyViolated);
    }
}

void MobileRelayServer::setPeerNotice(const QString& notice)
{
    if (m_peerNotice == notice)
        return;
    m_peerNotice = notice;
    emit peerNoticeChanged();
}

void MobileRelayServer::closeConnections(const QStringList& connectionIds)
{
    for (const QString& id : connectionIds) {
        if (QWebSocket* socket = socketFor(id)) {
            logInfo(relay) << QStringLiteral("server: closing connection %1 of a revoked device").arg(idPrefix(id));
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            removeConnection(socket);
        }
    }
}

} // namespace velmo
