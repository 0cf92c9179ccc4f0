#pragma once
// The desktop's end of the cloud relay: one WebSocket to the relay service,
// through which a phone outside the local network drives the desktop. The
// client registers under this desktop's device id, shows the pairing code the
// relay hands out, keeps the room token once a phone has paired (in the secret
// store, never in settings or logs), hands each relayed request to the handler
// as connection "cloud-relay" and sends the answers and notifications back into
// the room. Whenever the phone behind the room may have changed (Disconnect,
// Cancel, a refused resumption, a new pairing, the phone leaving) its
// authentication is forgotten. A ping every 30 s watches the line; a lost
// connection is reopened with an exponential back-off of at most 10 attempts.
// Main thread only.
//
// The relay's address is configuration: wss with a verified certificate, or
// plain ws to a loopback host (tests). Pairing codes, tokens and frames are
// never logged.
#include "relay/MobileRPC.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QWebSocket;

namespace velmo {

class MobileRelayHandler;
class SecretStore;
class SettingsStore;

class CloudRelayClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int currentReconnectAttempt READ currentReconnectAttempt NOTIFY reconnectChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY reconnectChanged)

public:
    enum class State { disconnected, connecting, waitingForMobile, paired, peerOffline, error };
    Q_ENUM(State)

    static constexpr const char* kPath = "/api/v1/velmo/relay";
    static constexpr const char* kDeviceIdKey = "CloudRelayDeviceId";
    static constexpr const char* kRoomTokenKey = "CloudRelayRoomToken";
    static constexpr int kMaxReconnectAttempts = 10;
    static constexpr int kMaxDelaySeconds = 60;
    static constexpr int kMaxRequestsInFlight = 32;
    // Requests past the in-flight limit wait, up to this many; more are refused.
    static constexpr int kMaxWaitingRequests = 32;
    static constexpr int kFailedPingLimit = 2;

    // Tests shorten the timers.
    struct Timing {
        int pingIntervalMs = 30000;
        int pongTimeoutMs = 10000;
        int backoffUnitMs = 1000; // one second of the back-off table
    };

    // The relay endpoint for a configured address, or nothing when the address
    // is empty or would carry the room token in the clear (not wss, and not ws
    // to a loopback host). The path is always the relay's.
    static std::optional<QUrl> endpointFor(const QString& configured);
    // One frame from the relay: a JSON object with a text "type", else nothing.
    static std::optional<QJsonObject> decodeFrame(const QByteArray& bytes);

    CloudRelayClient(const QUrl& endpoint, SettingsStore& settings, SecretStore& secrets, QObject* parent = nullptr);
    ~CloudRelayClient() override;

    void setHandler(MobileRelayHandler* handler);
    void setTiming(const Timing& timing) { m_timing = timing; }

    // Opens the connection (resuming a saved room) while disconnected or
    // failed; in any other state it does nothing. Also the Retry action.
    Q_INVOKABLE void connectRelay();
    // Closes everything and returns to disconnected; the room is kept.
    Q_INVOKABLE void disconnectRelay();
    // Disconnects and forgets the pairing.
    Q_INVOKABLE void deactivate();

    void sendNotification(const MobileRPCNotification& notification);
    void sendResponse(const MobileRPCResponse& response);

    const QString& deviceId() const { return m_deviceId; }
    QUrl endpoint() const { return m_endpoint; }
    State state() const { return m_state; }
    QString pairingCode() const { return m_state == State::waitingForMobile ? m_stateText : QString(); }
    QString errorText() const { return m_state == State::error ? m_stateText : QString(); }
    int currentReconnectAttempt() const { return m_currentReconnectAttempt; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool isReconnecting() const { return m_reconnectTimer.isActive(); }
    bool hasRoom() const { return m_roomToken.has_value(); }
    // A room saved by an earlier run (looked up without connecting).
    bool hasSavedRoom() const;
    int requestsInFlight() const { return m_inFlight; }
    int requestsWaiting() const { return int(m_waiting.size()); }

signals:
    void stateChanged();
    void reconnectChanged();

private:
    void setState(State state, const QString& text = {});
    void openConnection();
    void closeSocket(int closeCode);
    void sendFrame(const QJsonObject& frame);
    void sendRegister();
    void onConnected();
    void onFrame(const QString& text);
    void onBinaryFrame(const QByteArray& bytes);
    void onConnectionLost(QWebSocket* socket, const QString& description);
    void loseRelay(const QString& why);
    void handleRelayMessage(const QJsonObject& frame, qint64 frameBytes);
    void handleRelayError(const QJsonObject& frame);
    void handleProxiedRequest(const QJsonValue& payload, qint64 frameBytes);
    void runRequest(MobileRPCRequest request);
    void sendEnvelope(const QJsonObject& payload);
    void startPinging();
    void sendPing();
    void onPongMissing();
    void scheduleReconnect();
    void forgetPhone();
    void setReconnectCounters(int attempts, int shown);
    void storeRoomToken(const std::optional<QString>& token);
    std::optional<QString> loadRoomToken() const;
    void migrateRoomToken();

    QUrl m_endpoint;
    SettingsStore& m_settings;
    SecretStore& m_secrets;
    QString m_deviceId;
    State m_state = State::disconnected;
    QString m_stateText; // the pairing code, the room token or the error text
    QPointer<MobileRelayHandler> m_handler;
    Timing m_timing;

    QWebSocket* m_socket = nullptr;
    std::optional<QString> m_roomToken;
    int m_currentReconnectAttempt = 0;
    int m_reconnectAttempts = 0;
    int m_consecutivePingFailures = 0;
    QTimer m_pingTimer;
    QTimer m_pongTimer;
    QTimer m_reconnectTimer;

    // Relayed requests run side by side, at most kMaxRequestsInFlight at once;
    // up to kMaxWaitingRequests more wait here in order of arrival.
    int m_inFlight = 0;
    QQueue<MobileRPCRequest> m_waiting;
};

} // namespace velmo
