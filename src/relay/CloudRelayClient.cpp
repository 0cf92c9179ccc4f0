#include "relay/CloudRelayClient.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "platform/SecretStore.h"
#include "relay/MobileRelayHandler.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUuid>
#include <QWebSocket>
#include <qcoro/qcorotask.h>

namespace velmo {
namespace {

const QString kCloudId = QString::fromLatin1(MobileRelayHandler::kCloudConnectionId);

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Why a socket ended: the relay's own reason, else the line's failure (a
// socket that never connected also reports the normal close code), else the code.
QString closeDescription(const QWebSocket& socket)
{
    if (!socket.closeReason().isEmpty())
        return socket.closeReason();
    if (socket.error() != QAbstractSocket::UnknownSocketError)
        return socket.errorString();
    return QStringLiteral("closed with code %1").arg(int(socket.closeCode()));
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QUrl> CloudRelayClient::endpointFor(const QString& configured)
{
    QUrl url(configured.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("wss") && !(scheme == QLatin1String("ws") && isLoopbackHost(url.host())))
        return std::nullopt;
    url.setPath(QString::fromLatin1(kPath));
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    return url;
}

CloudRelayClient::CloudRelayClient(const QUrl& endpoint, SettingsStore& settings, SecretStore& secrets, QObject* parent)
    : QObject(parent), m_endpoint(endpoint), m_settings(settings), m_secrets(secrets)
{
    m_deviceId = m_settings.stringValue(QString::fromLatin1(kDeviceIdKey));
    if (m_deviceId.isEmpty()) {
        m_deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_settings.setValue(QString::fromLatin1(kDeviceIdKey), m_deviceId);
    }
    migrateRoomToken();
    m_pongTimer.setSingleShot(true);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_pingTimer, &QTimer::timeout, this, &CloudRelayClient::sendPing);
    connect(&m_pongTimer, &QTimer::timeout, this, &CloudRelayClient::onPongMissing);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        m_pingTimer.stop();
        m_pongTimer.stop();
        closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
        m_consecutivePingFailures = 0;
        openConnection();
        emit reconnectChanged();
    });
}

CloudRelayClient::~CloudRelayClient()
{
    m_reconnectTimer.stop();
    closeSocket(QWebSocketProtocol::CloseCodeNormal);
}

void CloudRelayClient::setHandler(MobileRelayHandler* handler)
{
    if (m_handler)
        m_handler->disconnect(this);
    m_handler = handler;
    if (handler)
        connect(handler, &MobileRelayHandler::notify, this, &CloudRelayClient::sendNotification);
}

// An older build kept the room token in the settings file: move it into the secret store.
void CloudRelayClient::migrateRoomToken()
{
    const QString key = QString::fromLatin1(kRoomTokenKey);
    if (!m_settings.contains(key))
        return;
    const QString token = m_settings.stringValue(key);
    if (token.isEmpty() || m_secrets.store(key, token))
        m_settings.remove(key);
    else
        logError(relay) << QStringLiteral("cloud: could not move the saved room into the secret store");
}

std::optional<QString> CloudRelayClient::loadRoomToken() const
{
    auto token = m_secrets.read(QString::fromLatin1(kRoomTokenKey));
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

bool CloudRelayClient::hasSavedRoom() const
{
    return loadRoomToken().has_value();
}

void CloudRelayClient::storeRoomToken(const std::optional<QString>& token)
{
    m_roomToken = token;
    const QString key = QString::fromLatin1(kRoomTokenKey);
    if (!token)
        m_secrets.remove(key);
    else if (!m_secrets.store(key, *token))
        logError(relay) << QStringLiteral("cloud: could not save the room in the secret store");
}

void CloudRelayClient::setState(State state, const QString& text)
{
    if (m_state == state && m_stateText == text)
        return;
    m_state = state;
    m_stateText = text;
    emit stateChanged();
}

void CloudRelayClient::setReconnectCounters(int attempts, int shown)
{
    m_reconnectAttempts = attempts;
    if (m_currentReconnectAttempt == shown)
        return;
    m_currentReconnectAttempt = shown;
    emit reconnectChanged();
}

void CloudRelayClient::connectRelay()
{
    if (m_state != State::disconnected && m_state != State::error)
        return;
    // A retry after a failure starts over, like disconnect followed by connect.
    m_reconnectTimer.stop();
    m_pingTimer.stop();
    m_pongTimer.stop();
    closeSocket(QWebSocketProtocol::CloseCodeNormal);
    m_reconnectAttempts = 0;
    m_consecutivePingFailures = 0;
    m_roomToken = loadRoomToken();
    openConnection();
    emit reconnectChanged();
}

void CloudRelayClient::disconnectRelay()
{
    forgetPhone();
    m_reconnectTimer.stop();
    m_pingTimer.stop();
    m_pongTimer.stop();
    closeSocket(QWebSocketProtocol::CloseCodeNormal);
    setState(State::disconnected);
    m_reconnectAttempts = 0;
    m_consecutivePingFailures = 0;
    emit reconnectChanged();
}

void CloudRelayClient::deactivate()
{
    disconnectRelay();
    storeRoomToken(std::nullopt);
}

void CloudRelayClient::openConnection()
{
    setState(State::connecting);
    logInfo(relay) << QStringLiteral("cloud: connecting to cloud relay...");
    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Incoming messages are bounded like the local server's.
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxTransportBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxTransportBytes));
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, &CloudRelayClient::onConnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &CloudRelayClient::onFrame);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &CloudRelayClient::onBinaryFrame);
    connect(socket, &QWebSocket::pong, this, [this] {
        m_pongTimer.stop();
        m_consecutivePingFailures = 0;
    });
    // A certificate the system does not trust ends the connection: errors are never ignored.
    connect(socket, &QWebSocket::sslErrors, this, [](const QList<QSslError>& errors) {
        logError(relay) << QStringLiteral("cloud: relay certificate refused: ") + (errors.isEmpty() ? QString() : errors.first().errorString());
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket] { onConnectionLost(socket, socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onConnectionLost(socket, closeDescription(*socket)); });
    socket->open(m_endpoint);
    startPinging();
}

// Sends the opening frame once the socket is up: a resumption while a room is
// held, else a registration.
void CloudRelayClient::onConnected()
{
    if (!m_roomToken) {
        sendRegister();
        return;
    }
    logInfo(relay) << QStringLiteral("cloud: attempting session resumption with saved room token");
    sendFrame({{QStringLiteral("type"), QStringLiteral("reconnect")},
               {QStringLiteral("roomToken"), *m_roomToken},
               {QStringLiteral("deviceId"), m_deviceId}});
}

void CloudRelayClient::sendRegister()
{
    sendFrame({{QStringLiteral("type"), QStringLiteral("register")}, {QStringLiteral("deviceId"), m_deviceId}});
}

void CloudRelayClient::sendFrame(const QJsonObject& frame)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        logError(relay) << QStringLiteral("cloud: failed to send relay frame: not connected");
        return;
    }
    m_socket->sendTextMessage(compact(frame));
}

void CloudRelayClient::closeSocket(int closeCode)
{
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCode(closeCode));
    socket->deleteLater();
}

void CloudRelayClient::onConnectionLost(QWebSocket* socket, const QString& description)
{
    if (socket != m_socket)
        return; // an old socket, or the second signal of one failure
    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    m_pingTimer.stop();
    m_pongTimer.stop();
    loseRelay(description);
}

// The one word on a lost line, in the log and on the Mobile tab: the relay's
// host and why, then the next attempt.
void CloudRelayClient::loseRelay(const QString& why)
{
    const QString text = QStringLiteral("Cannot reach the relay at %1: %2").arg(m_endpoint.host(), why.left(200));
    logError(relay) << QStringLiteral("cloud: ") + text;
    setState(State::error, text);
    scheduleReconnect();
}

void CloudRelayClient::onBinaryFrame(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    setReconnectCounters(0, 0);
    if (decoder.hasError()) {
        logWarning(relay) << QStringLiteral("cloud: ignored a binary relay frame that is not UTF-8 text");
        return;
    }
    onFrame(text);
}

void CloudRelayClient::onFrame(const QString& text)
{
    // Every frame received proves the line is alive.
    setReconnectCounters(0, 0);
    const QByteArray bytes = text.toUtf8();
    const auto frame = decodeFrame(bytes);
    if (!frame) {
        logWarning(relay) << QStringLiteral("cloud: invalid relay message");
        return;
    }
    handleRelayMessage(*frame, bytes.size());
}

std::optional<QJsonObject> CloudRelayClient::decodeFrame(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || !document.object().value(QLatin1String("type")).isString())
        return std::nullopt;
    return document.object();
}

void CloudRelayClient::handleRelayMessage(const QJsonObject& frame, qint64 frameBytes)
{
    const QString type = frame.value(QLatin1String("type")).toString();
    // A frame addressed to another room is not ours to act on.
    const QJsonValue room = frame.value(QLatin1String("roomToken"));
    if (type != QLatin1String("paired") && m_roomToken && room.isString() && room.toString() != *m_roomToken) {
        logWarning(relay) << QStringLiteral("cloud: dropped a relay frame for another room");
        return;
    }
    if (type == QLatin1String("registered")) {
        const QJsonValue code = frame.value(QLatin1String("code"));
        if (!code.isString())
            return;
        setState(State::waitingForMobile, code.toString());
        logInfo(relay) << QStringLiteral("cloud: registered with relay. pairing code issued");
    } else if (type == QLatin1String("paired")) {
        if (!room.isString())
            return;
        forgetPhone(); // a new pairing: whoever is in the room now has not signed in
        storeRoomToken(room.toString());
        setState(State::paired, room.toString());
        logInfo(relay) << QStringLiteral("cloud: mobile paired through relay!");
    } else if (type == QLatin1String("message")) {
        if (frame.contains(QLatin1String("payload")))
            handleProxiedRequest(frame.value(QLatin1String("payload")), frameBytes);
    } else if (type == QLatin1String("peer_disconnected")) {
        logInfo(relay) << QStringLiteral("cloud: mobile disconnected from relay");
        forgetPhone();
        if (m_roomToken)
            setState(State::peerOffline, *m_roomToken);
    } else if (type == QLatin1String("peer_reconnected")) {
        logInfo(relay) << QStringLiteral("cloud: mobile reconnected through relay");
        if (m_roomToken)
            setState(State::paired, *m_roomToken);
    } else if (type == QLatin1String("error")) {
        handleRelayError(frame);
    } else {
        logWarning(relay) << QStringLiteral("cloud: unknown relay message type: ") + type.left(64);
    }
}

void CloudRelayClient::handleRelayError(const QJsonObject& frame)
{
    const QJsonValue value = frame.value(QLatin1String("error"));
    const QString text = value.isString() ? value.toString() : QStringLiteral("Unknown relay error");
    logError(relay) << QStringLiteral("cloud: relay error: ") + text.left(200);
    if (m_state == State::connecting && m_roomToken && m_socket) {
        logInfo(relay) << QStringLiteral("cloud: reconnect rejected \u2014 falling back to fresh registration");
        forgetPhone();
        storeRoomToken(std::nullopt);
        sendRegister();
        return;
    }
    setState(State::error, text);
}

void CloudRelayClient::handleProxiedRequest(const QJsonValue& payload, qint64 frameBytes)
{
    std::optional<MobileRPCRequest> request;
    if (payload.isObject())
        request = MobileRPCRequest::fromJson(payload.toObject());
    if (frameBytes > kMaxMessageBytes) {
        logWarning(relay) << QStringLiteral("cloud: refused a relayed request of %1 bytes: over the message limit").arg(frameBytes);
        sendResponse(MobileRPCResponse::tooLarge(request ? request->id : QStringLiteral("unknown"), frameBytes));
        return;
    }
    if (!request) {
        logWarning(relay) << QStringLiteral("cloud: failed to decode proxied RPC request");
        return;
    }
    if (!m_handler) {
        sendResponse(MobileRPCResponse::failure(request->id, RelayError::internalError, QStringLiteral("No handler configured")));
        return;
    }
    if (m_inFlight >= kMaxRequestsInFlight) {
        if (m_waiting.size() >= kMaxWaitingRequests) {
            logWarning(relay) << QStringLiteral("cloud: refused a relayed request: too many requests waiting");
            sendResponse(MobileRPCResponse::failure(request->id, RelayError::internalError, QStringLiteral("Too many requests")));
            return;
        }
        m_waiting.enqueue(std::move(*request));
        return;
    }
    runRequest(std::move(*request));
}

// Each request runs on its own and is answered by its id when done, so a slow
// one (an approval, a long read) does not hold back the frames behind it.
void CloudRelayClient::runRequest(MobileRPCRequest request)
{
    ++m_inFlight;
    [](QPointer<CloudRelayClient> self, QPointer<MobileRelayHandler> handler, MobileRPCRequest request) -> QCoro::Task<> {
        const MobileRPCResponse response = co_await handler->handleRequest(std::move(request), kCloudId);
        if (!self)
            co_return;
        self->sendResponse(response);
        --self->m_inFlight;
        if (!self->m_waiting.isEmpty() && self->m_handler)
            self->runRequest(self->m_waiting.dequeue());
    }(this, m_handler, std::move(request));
}

void CloudRelayClient::sendResponse(const MobileRPCResponse& response)
{
    sendEnvelope(response.toJson());
}

// Live updates go only to a phone that has authenticated through the relay.
void CloudRelayClient::sendNotification(const MobileRPCNotification& notification)
{
    if (!m_handler || !m_handler->isAuthenticated(kCloudId))
        return;
    sendEnvelope(notification.toJson());
}

void CloudRelayClient::sendEnvelope(const QJsonObject& payload)
{
    if (!m_roomToken || !m_socket)
        return;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        logError(relay) << QStringLiteral("cloud: failed to send relay envelope: not connected");
        return;
    }
    m_socket->sendTextMessage(compact({{QStringLiteral("type"), QStringLiteral("message")},
                                       {QStringLiteral("roomToken"), *m_roomToken},
                                       {QStringLiteral("payload"), payload}}));
}

// The cloud connection id stands for whichever phone is in the room.
void CloudRelayClient::forgetPhone()
{
    if (m_handler)
        m_handler->connectionRemoved(kCloudId);
}

void CloudRelayClient::startPinging()
{
    m_consecutivePingFailures = 0;
    m_pongTimer.stop();
    m_pingTimer.start(m_timing.pingIntervalMs);
}

void CloudRelayClient::sendPing()
{
    if (!m_socket) {
        m_pingTimer.stop();
        return;
    }
    if (m_pongTimer.isActive() || m_socket->state() != QAbstractSocket::ConnectedState)
        return; // the last ping is still waiting, or the socket is not open yet
    m_socket->ping();
    m_pongTimer.start(m_timing.pongTimeoutMs);
}

void CloudRelayClient::onPongMissing()
{
    logWarning(relay) << QStringLiteral("cloud: ping failed: no pong within %1 ms").arg(m_timing.pongTimeoutMs);
    ++m_consecutivePingFailures;
    if (m_consecutivePingFailures < kFailedPingLimit)
        return;
    logError(relay) << QStringLiteral("cloud: ping failed %1 times \u2014 triggering reconnect").arg(m_consecutivePingFailures);
    // Lost as any line is: given up, so that its end later is no second loss.
    onConnectionLost(m_socket, QStringLiteral("it stopped answering pings"));
}

void CloudRelayClient::scheduleReconnect()
{
    if (m_reconnectAttempts >= kMaxReconnectAttempts) {
        logError(relay) << QStringLiteral("cloud: max reconnect attempts (10) reached \u2014 giving up");
        // Nothing is left pending, so Retry (connect in the error state) starts over.
        m_reconnectTimer.stop();
        setReconnectCounters(0, 0);
        emit reconnectChanged();
        return;
    }
    const int delaySeconds = m_reconnectAttempts >= 6 ? kMaxDelaySeconds : std::min(1 << m_reconnectAttempts, kMaxDelaySeconds);
    setReconnectCounters(m_reconnectAttempts + 1, m_reconnectAttempts + 1);
    logInfo(relay) << QStringLiteral("cloud: reconnecting in %1s (attempt %2/10)").arg(QString::number(double(delaySeconds), 'f', 1)).arg(m_reconnectAttempts);
    m_reconnectTimer.start(delaySeconds * m_timing.backoffUnitMs);
    emit reconnectChanged();
}

} // namespace velmo
