#include "relay/MobileRelayServer.h"

#include "core/Log.h"
#include "core/OffThread.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRelayHandler.h"
#include "relay/RelayCrypto.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <qcoro/qcorotask.h>

namespace velmo {

MobileRelayServer::MobileRelayServer(QObject* parent)
    : QObject(parent),
      m_listener(new QTcpServer(this)),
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
    // The listener takes a few connections at a time from the kernel and the
    // relay serves them on a later pass, so a crowd connecting as fast as it
    // can costs each pass of the GUI thread's loop a bounded time.
    m_listener->setMaxPendingConnections(kAcceptsPerPass);
    connect(m_listener, &QTcpServer::newConnection, this, &MobileRelayServer::scheduleAccepts);
    connect(m_server, &QWebSocketServer::newConnection, this, &MobileRelayServer::acceptConnections);
    connect(&m_folded, &FoldedLog::folded, this, &MobileRelayServer::onFolded);
    m_unreadCheck.setInterval(kUnreadCheckMs);
    connect(&m_unreadCheck, &QTimer::timeout, this, &MobileRelayServer::checkUnread);
    m_clock.start();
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
    if (!m_listener->listen(m_listenAddress, m_listenPort)) {
        logWarning(relay) << QStringLiteral("server: failed to bind mobile relay on port %1: %2").arg(m_listenPort).arg(m_listener->errorString());
        return false;
    }
    m_port = m_listener->serverPort();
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
    if (!m_isRunning && m_connections.isEmpty() && m_handshaking.isEmpty())
        return;
    logInfo(relay) << QStringLiteral("server: stopping mobile relay server");
    const QList<QTcpSocket*> handshaking = m_handshaking.keys();
    m_handshaking.clear();
    for (QTcpSocket* socket : handshaking) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    const QList<QWebSocket*> sockets = m_connections.keys();
    m_connections.clear();
    for (QWebSocket* socket : sockets) {
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        socket->deleteLater();
    }
    m_listener->close();
    m_port = 0;
    setRunning(false);
    emit connectionCountChanged();
}

void MobileRelayServer::scheduleAccepts()
{
    if (m_acceptsScheduled)
        return;
    m_acceptsScheduled = true;
    QMetaObject::invokeMethod(this, &MobileRelayServer::acceptTcpConnections, Qt::QueuedConnection);
}

void MobileRelayServer::acceptTcpConnections()
{
    m_acceptsScheduled = false;
    for (int taken = 0; taken < kAcceptsPerPass && m_listener->hasPendingConnections(); ++taken)
        beginHandshake(m_listener->nextPendingConnection());
    if (m_listener->hasPendingConnections())
        scheduleAccepts();
}

namespace {

// A peer's address as its user knows it: an IPv4 one without its IPv6 mapping.
QString shownAddress(const QHostAddress& address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

const QByteArray kBusyResponse("HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");

} // namespace

// Every connection starts here: until its upgrade request is in, it holds a
// handshaking place for a short while and a few KiB; then the WebSocket
// server upgrades it (and refuses an Origin) and it waits in the room.
void MobileRelayServer::beginHandshake(QTcpSocket* socket)
{
    socket->setParent(this);
    const QHostAddress from = socket->peerAddress();
    const Arrival arrival{networkOf(from), shownAddress(from), m_clock.elapsed()};
    if (m_cooldowns.isWaiting(arrival.network, arrival.acceptedMs)) {
        // Costs nothing more: the Mobile tab keeps naming what its network did.
        m_folded.warn(QStringLiteral("coolingDown"),
                      QStringLiteral("server: refused a connection from a network whose connections went idle, until its wait ends"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (!makeHandshakePlaceFor(socket, arrival))
        return;
    socket->setReadBufferSize(kMaxHandshakeBytes);
    m_handshaking.insert(socket, arrival);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectHandshake(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Gone before its request was in: its network went without a token.
        const auto it = m_handshaking.constFind(socket);
        if (it == m_handshaking.constEnd())
            return;
        m_cooldowns.mark(it->network, m_clock.elapsed());
        m_handshaking.erase(it);
        socket->deleteLater();
    });
    QTimer::singleShot(kHandshakeTimeoutMs, socket, [this, socket] {
        if (!m_handshaking.contains(socket))
            return;
        m_cooldowns.mark(m_handshaking.value(socket).network, m_clock.elapsed());
        m_folded.warn(QStringLiteral("handshakeTimeout"),
                      QStringLiteral("server: closing a connection that did not send its WebSocket handshake within %1 s")
                          .arg(kHandshakeTimeoutMs / 1000));
        endHandshake(socket, "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    });
    if (socket->bytesAvailable() > 0)
        inspectHandshake(socket);
}

// The handshaking places follow the waiting room's rule: none of them has
// shown the token, so a newcomer from a network holding fewer takes the place
// of one holding more, or, with a claim on a seat, of the oldest past its
// grace or from a network that went idle before.
bool MobileRelayServer::makeHandshakePlaceFor(QTcpSocket* socket, const Arrival& arrival)
{
    QList<WaitingRoom::Guest> guests;
    QList<QTcpSocket*> sockets;
    for (auto it = m_handshaking.constBegin(); it != m_handshaking.constEnd(); ++it) {
        guests.append({it->network, arrival.acceptedMs - it->acceptedMs, false, m_cooldowns.wentIdleBefore(it->network, arrival.acceptedMs)});
        sockets.append(it.key());
    }
    const WaitingRoom::Decision decision =
        WaitingRoom::admit(guests, arrival.network, m_cooldowns.hasSeatClaim(arrival.network, arrival.acceptedMs));
    if (decision.refusal != WaitingRoom::Refusal::none) {
        m_cooldowns.mark(arrival.network, arrival.acceptedMs);
        if (m_folded.warn(QStringLiteral("handshakesFull"),
                          QStringLiteral("server: connections from other devices hold every place for a WebSocket handshake, "
                                         "rejecting new connection")))
            setPeerNotice(QStringLiteral("A device at %1 was turned away: connections from other devices were still opening.")
                              .arg(arrival.address));
        endHandshake(socket, kBusyResponse);
        return false;
    }
    if (decision.displaced) {
        QTcpSocket* displaced = sockets.at(*decision.displaced);
        const Arrival gone = m_handshaking.take(displaced);
        m_cooldowns.mark(gone.network, arrival.acceptedMs);
        if (m_folded.warn(QStringLiteral("handshakeDisplaced"),
                          QStringLiteral("server: closing a connection still in its WebSocket handshake, to make room")))
            setPeerNotice(QStringLiteral("A device at %1 that had not signed in was turned away to make room for another.").arg(gone.address));
        endHandshake(displaced, kBusyResponse);
    }
    return true;
}

void MobileRelayServer::inspectHandshake(QTcpSocket* socket)
{
    if (!m_handshaking.contains(socket))
        return;
    const QByteArray head = socket->peek(kMaxHandshakeBytes);
    if (head.contains("\r\n\r\n")) {
        // The request stays unread for the upgrade, which has its own clock as short.
        m_handshaking.remove(socket);
        socket->disconnect(this);
        m_server->handleConnection(socket);
        return;
    }
    if (head.size() < kMaxHandshakeBytes)
        return;
    m_cooldowns.mark(m_handshaking.value(socket).network, m_clock.elapsed());
    m_folded.warn(QStringLiteral("handshakeTooLarge"), QStringLiteral("server: refused a WebSocket handshake over %1 KiB").arg(kMaxHandshakeBytes / 1024));
    endHandshake(socket, "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

// Refuses a connection before its upgrade in a few bytes, which the kernel
// delivers, and closes it at once: a refused stranger holds no handle.
void MobileRelayServer::endHandshake(QTcpSocket* socket, const QByteArray& response)
{
    m_handshaking.remove(socket);
    socket->disconnect(this);
    socket->write(response);
    socket->flush();
    socket->abort();
    socket->deleteLater();
}

void MobileRelayServer::acceptConnections()
{
    while (m_server->hasPendingConnections())
        accept(m_server->nextPendingConnection());
}

// Before it shows the token a phone looks like any host of its /64; an
// address it signed in from is told apart, a few of them, for this run.
QString MobileRelayServer::networkOf(const QHostAddress& address) const
{
    const QString network = peerNetwork(address);
    if (!network.endsWith(QLatin1String("/64")))
        return network; // an IPv4 address is a network of its own already
    const QString exact = address.toString();
    return m_signedInAddresses.contains(exact) ? exact : network;
}

void MobileRelayServer::rememberSignedIn(const QString& address)
{
    if (!peerNetwork(QHostAddress(address)).endsWith(QLatin1String("/64")))
        return;
    m_signedInAddresses.removeAll(address);
    m_signedInAddresses.append(address);
    while (m_signedInAddresses.size() > kRememberedAddresses)
        m_signedInAddresses.removeFirst();
}

bool MobileRelayServer::isPenalized(const QHostAddress& address) const
{
    return m_penalties.isPenalized(penaltyKey(address), QDateTime::currentDateTimeUtc());
}

void MobileRelayServer::accept(QWebSocket* socket)
{
    socket->setParent(this);
    const QHostAddress from = socket->peerAddress();
    const QString address = shownAddress(from);
    if (isPenalized(from)) {
        turnAway(socket, QStringLiteral("penalized"),
                 QStringLiteral("server: refused a connection from a peer that is waiting after wrong tokens"),
                 QStringLiteral("A device at %1 was turned away: it must wait after wrong connection tokens.").arg(address));
        return;
    }
    if (!makeRoomFor(socket))
        return;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    logDebug(relay) << QStringLiteral("server: new mobile client connection (%1)").arg(idPrefix(id));
    // Until it signs in, a peer is read a little at a time and may send only
    // what signing in needs.
    socket->setReadBufferSize(kStrangerMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(quint64(kStrangerMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kStrangerMessageBytes));
    const qint64 nowMs = m_clock.elapsed();
    m_connections.insert(socket, Peer{id, address, networkOf(from), penaltyKey(from), m_nextOrder++, nowMs, false, false, true,
                                      double(kStrangerFrameBurst), nowMs});
    // Every frame counts against the allowance, also a binary one (which no
    // method takes) and each piece of a message split into many.
    connect(socket, &QWebSocket::textFrameReceived, this, [this, socket] { takeFrame(socket); });
    connect(socket, &QWebSocket::binaryFrameReceived, this, [this, socket] { takeFrame(socket); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { handleText(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        logDebug(relay) << QStringLiteral("server: mobile connection cancelled");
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
        m_folded.warn(QStringLiteral("authTimeout"), QStringLiteral("server: closing connection %1: not authenticated in time").arg(idPrefix(id)));
        setPeerNotice(QStringLiteral("A device at %1 connected but did not sign in within %2 s; it was disconnected.")
                          .arg(m_connections.value(socket).address).arg((m_authTimeoutMs + 999) / 1000));
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    });
    authTimer->start(m_authTimeoutMs);
    if (!m_unreadCheck.isActive())
        m_unreadCheck.start();
    emit connectionCountChanged();
}

void MobileRelayServer::turnAway(QWebSocket* socket, const QString& kind, const QString& logLine, const QString& notice)
{
    if (m_folded.warn(kind, logLine))
        setPeerNotice(notice);
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    socket->deleteLater();
}

// A connection that has not signed in and asks too much: it goes at once,
// without waiting for a peer that may not read to take a close frame.
void MobileRelayServer::cutOff(QWebSocket* socket, const QString& kind, const QString& logLine, const QString& notice)
{
    if (m_folded.warn(kind, logLine))
        setPeerNotice(notice);
    socket->disconnect(this);
    removeConnection(socket);
    QMetaObject::invokeMethod(socket, &QWebSocket::abort, Qt::QueuedConnection);
}

void MobileRelayServer::onFolded(const QString& kind, int repeats)
{
    if (kind == QLatin1String("networkFull") || kind == QLatin1String("roomFull") || kind == QLatin1String("phoneSignedIn")
        || kind == QLatin1String("penalized") || kind == QLatin1String("displaced") || kind == QLatin1String("handshakesFull")
        || kind == QLatin1String("handshakeDisplaced"))
        setPeerNotice(QStringLiteral("The relay turned away %1 more connections from devices that had not signed in.").arg(repeats));
    else if (kind == QLatin1String("flood") || kind == QLatin1String("unread"))
        setPeerNotice(QStringLiteral("The relay cut off %1 more connections from devices that sent too much before signing in.").arg(repeats));
}

bool MobileRelayServer::isSignedIn(const Peer& peer) const
{
    return m_handler && m_handler->isAuthenticated(peer.id);
}

// Only a signed-in connection holds the phone's slot; the others wait beside
// it in the waiting room, which decides who comes in and who makes way.
bool MobileRelayServer::makeRoomFor(QWebSocket* socket)
{
    const QString address = shownAddress(socket->peerAddress());
    QList<WaitingRoom::Guest> guests;
    QList<QWebSocket*> sockets;
    const qint64 nowMs = m_clock.elapsed();
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        if (isSignedIn(*it)) {
            turnAway(socket, QStringLiteral("phoneSignedIn"), QStringLiteral("server: connection limit reached (1), rejecting new connection"),
                     QStringLiteral("A device at %1 was turned away: a phone is signed in.").arg(address));
            return false;
        }
        const bool progressing = it->showedToken || (m_handler && m_handler->isAwaitingApproval(it->id));
        guests.append({it->network, nowMs - it->acceptedMs, progressing, m_cooldowns.wentIdleBefore(it->network, nowMs)});
        sockets.append(it.key());
    }
    const QString network = networkOf(socket->peerAddress());
    const WaitingRoom::Decision decision = WaitingRoom::admit(guests, network, m_cooldowns.hasSeatClaim(network, nowMs));
    if (decision.refusal != WaitingRoom::Refusal::none)
        m_cooldowns.mark(network, nowMs);
    switch (decision.refusal) {
    case WaitingRoom::Refusal::networkFull:
        turnAway(socket, QStringLiteral("networkFull"),
                 QStringLiteral("server: %1 connections from one network are still signing in, rejecting new connection")
                     .arg(WaitingRoom::kPerNetwork),
                 QStringLiteral("A device at %1 was turned away: its network already has %2 connections waiting to sign in.")
                     .arg(address).arg(WaitingRoom::kPerNetwork));
        return false;
    case WaitingRoom::Refusal::roomFull:
        turnAway(socket, QStringLiteral("roomFull"),
                 QStringLiteral("server: %1 connections are still signing in, rejecting new connection").arg(guests.size()),
                 QStringLiteral("A device at %1 was turned away: %2 connections from other devices are waiting to sign in.")
                     .arg(address).arg(guests.size()));
        return false;
    case WaitingRoom::Refusal::none: break;
    }
    if (decision.displaced) {
        QWebSocket* displaced = sockets.at(*decision.displaced);
        const Peer& peer = m_connections[displaced];
        if (m_folded.warn(QStringLiteral("displaced"),
                          QStringLiteral("server: closing connection %1, idle while signing in, to make room").arg(idPrefix(peer.id))))
            setPeerNotice(QStringLiteral("A device at %1 that had not signed in was turned away to make room for another.").arg(peer.address));
        displaced->close(QWebSocketProtocol::CloseCodePolicyViolated);
        removeConnection(displaced);
    }
    return true;
}

void MobileRelayServer::handleText(QWebSocket* socket, const QString& text)
{
    const auto peer = m_connections.find(socket);
    if (peer == m_connections.end())
        return;
    if (!isSignedIn(*peer)) {
        // A peer made to wait is heard no more on any connection that has not signed in.
        if (m_penalties.isPenalized(peer->guesser, QDateTime::currentDateTimeUtc()))
            return;
    }
    const QByteArray bytes = text.toUtf8();
    logDebug(relay) << QStringLiteral("server: received RPC (%1 bytes)").arg(bytes.size());
    if (bytes.size() > kMaxMessageBytes) {
        m_folded.warn(QStringLiteral("tooLarge"), QStringLiteral("server: refused an RPC of %1 bytes: over the message limit").arg(bytes.size()));
        send(socket, MobileRPCResponse::tooLarge(bytes));
        return;
    }
    QString error;
    auto request = MobileRPCRequest::decode(bytes, &error);
    if (!request) {
        m_folded.warn(QStringLiteral("undecodable"), QStringLiteral("server: failed to decode RPC request: ") + error);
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
    const bool handshake = request->method == QLatin1String("auth.handshake");
    peer->triedToken = peer->triedToken || handshake;
    [](QPointer<MobileRelayServer> self, QPointer<QWebSocket> weak, QPointer<MobileRelayHandler> handler, MobileRPCRequest request,
       QString id, bool handshake) -> QCoro::Task<> {
        const MobileRPCResponse response = co_await handler->handleRequest(std::move(request), id);
        if (!self || !weak || !self->m_connections.contains(weak))
            co_return;
        if (self->isSecondPhone(weak)) {
            logWarning(relay) << QStringLiteral("server: connection limit reached (1), closing a second signed-in connection");
            weak->close(QWebSocketProtocol::CloseCodePolicyViolated);
            co_return;
        }
        Peer& peer = self->m_connections[weak];
        peer.showedToken = peer.showedToken || (handshake && !response.isError());
        if (peer.bounded && self->isSignedIn(peer))
            self->liftBounds(weak);
        self->send(weak, response);
    }(self, weak, m_handler, std::move(*request), peer->id, handshake);
}

void MobileRelayServer::takeFrame(QWebSocket* socket)
{
    const auto peer = m_connections.find(socket);
    if (peer == m_connections.end() || isSignedIn(*peer) || takeFrameAllowance(*peer))
        return;
    cutOff(socket, QStringLiteral("flood"),
           QStringLiteral("server: cut off connection %1: more frames than signing in needs").arg(idPrefix(peer->id)),
           QStringLiteral("A device at %1 sent more than signing in needs before it signed in; it was disconnected.").arg(peer->address));
}

// A few frames a second, and a burst: what signing in takes, with pings
// while the user decides on the pairing prompt.
bool MobileRelayServer::takeFrameAllowance(Peer& peer)
{
    const qint64 nowMs = m_clock.elapsed();
    peer.frameAllowance = std::min(double(kStrangerFrameBurst),
                                   peer.frameAllowance + double(nowMs - peer.allowanceAtMs) * kStrangerFramesPerSecond / 1000.0);
    peer.allowanceAtMs = nowMs;
    if (peer.frameAllowance < 1.0)
        return false;
    peer.frameAllowance -= 1.0;
    return true;
}

// The phone signed in: it is read at full speed, up to the transport's bound.
void MobileRelayServer::liftBounds(QWebSocket* socket)
{
    Peer& peer = m_connections[socket];
    peer.bounded = false;
    m_cooldowns.forget(peer.network);
    rememberSignedIn(peer.address);
    m_cooldowns.forget(networkOf(QHostAddress(peer.address))); // the address itself, from now on
    socket->setReadBufferSize(0);
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxTransportBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxTransportBytes));
    logInfo(relay) << QStringLiteral("server: connection %1 signed in").arg(idPrefix(m_connections.value(socket).id));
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
    // Answers do not pile up for a peer that has not signed in and does not read them.
    const auto peer = m_connections.constFind(socket);
    if (peer != m_connections.constEnd() && peer->bounded && socket->bytesToWrite() > kStrangerUnreadBytes) {
        cutOffUnread(socket);
        return;
    }
    socket->sendTextMessage(QString::fromUtf8(response.encode()));
}

void MobileRelayServer::cutOffUnread(QWebSocket* socket)
{
    const Peer peer = m_connections.value(socket);
    cutOff(socket, QStringLiteral("unread"), QStringLiteral("server: cut off connection %1: it does not read its answers").arg(idPrefix(peer.id)),
           QStringLiteral("A device at %1 did not read the relay's answers before it signed in; it was disconnected.").arg(peer.address));
}

// The socket answers a WebSocket ping with a pong by itself, unseen: what
// piles up for a peer that does not read is looked at a few times a second.
void MobileRelayServer::checkUnread()
{
    QList<QWebSocket*> unread;
    bool anyBounded = false;
    for (auto it = m_connections.constBegin(); it != m_connections.constEnd(); ++it) {
        anyBounded = anyBounded || it->bounded;
        if (it->bounded && it.key()->bytesToWrite() > kStrangerUnreadBytes)
            unread.append(it.key());
    }
    for (QWebSocket* socket : unread)
        cutOffUnread(socket);
    if (!anyBounded)
        m_unreadCheck.stop();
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
    const bool signedIn = isSignedIn(*it);
    // One that went without trying a token makes its network wait (a guesser's
    // wrong tokens have their own wait).
    if (!signedIn && !it->triedToken && !(m_handler && m_handler->isAwaitingApproval(id)))
        m_cooldowns.mark(it->network, m_clock.elapsed());
    m_connections.erase(it);
    socket->deleteLater();
    if (m_handler)
        m_handler->connectionRemoved(id);
    if (signedIn)
        logInfo(relay) << QStringLiteral("server: mobile client disconnected (%1 remaining)").arg(m_connections.size());
    else
        logDebug(relay) << QStringLiteral("server: mobile client disconnected (%1 remaining)").arg(m_connections.size());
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
    m_folded.warn(QStringLiteral("penalty"),
                  QStringLiteral("server: three wrong connection tokens from one network \u2014 closing its connections, peer waits %1 ms").arg(*penalty));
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
