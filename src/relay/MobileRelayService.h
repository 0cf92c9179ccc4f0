#pragma once
// The phone relay as the application holds it: the trusted devices, the
// request handler, the local server (listening only while the user has the
// local relay on) and the pairing prompt. The Mobile tab binds to it.
#include "relay/ApprovedDevicesModel.h"
#include "relay/CloudRelayClient.h"
#include "relay/DeviceAllowlist.h"
#include "relay/DeviceApprovalPrompt.h"
#include "relay/MobileRelayHandler.h"
#include "relay/MobileRelayServer.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;

namespace velmo {

class MobileRelayService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool localRelayEnabled READ localRelayEnabled WRITE setLocalRelayEnabled NOTIFY localRelayChanged)
    Q_PROPERTY(bool localRelayRunning READ localRelayRunning NOTIFY localRelayChanged)
    Q_PROPERTY(int port READ port NOTIFY localRelayChanged)
    Q_PROPERTY(QString connectionToken READ connectionToken CONSTANT)
    Q_PROPERTY(QString localStatusText READ localStatusText NOTIFY localRelayChanged)
    // The last peer the local relay turned away or cut off, in words.
    Q_PROPERTY(QString localPeerNotice READ localPeerNotice NOTIFY localPeerNoticeChanged)
    Q_PROPERTY(QString cloudStatusText READ cloudStatusText NOTIFY cloudChanged)
    Q_PROPERTY(QString cloudPairingCode READ cloudPairingCode NOTIFY cloudChanged)
    // The code one character a box, repeated characters included.
    Q_PROPERTY(QStringList cloudPairingCharacters READ cloudPairingCharacters NOTIFY cloudChanged)
    // The status row's symbol (empty while a spinner stands in its place) and
    // its colour: "secondary", "tertiary", "green", "orange" or "red".
    Q_PROPERTY(QString cloudStatusSymbol READ cloudStatusSymbol NOTIFY cloudChanged)
    Q_PROPERTY(QString cloudStatusTone READ cloudStatusTone NOTIFY cloudChanged)
    Q_PROPERTY(bool cloudBusy READ cloudBusy NOTIFY cloudChanged)
    Q_PROPERTY(bool cloudCanConnect READ cloudCanConnect NOTIFY cloudChanged)
    Q_PROPERTY(bool cloudCanRetry READ cloudCanRetry NOTIFY cloudChanged)
    Q_PROPERTY(bool cloudCanCancel READ cloudCanCancel NOTIFY cloudChanged)
    Q_PROPERTY(bool cloudCanDisconnect READ cloudCanDisconnect NOTIFY cloudChanged)
    Q_PROPERTY(QAbstractItemModel* devices READ devices CONSTANT)

public:
    struct Options {
        bool autoReclaimPorts = true;
        MobileRelayServer::PortReclaimer reclaimer;
        QString cloudRelayUrl; // empty: the cloud relay is not configured
        bool cloudRelayEnabled = true;
        bool cloudRelayAutoReconnect = true;
        SecretStore* secrets = nullptr; // the app's store when not set
        // The stored "relay.local.enabled" setting; its change restarts or stops the server.
        std::function<bool()> localRelayEnabled;
        std::function<void(bool)> setLocalRelayEnabled;
        // The allow-list's clock; the system's when not set.
        DeviceAllowlist::Clock clock;
    };

    MobileRelayService(MobileRelayLinks* links, SettingsStore& settings, QQmlEngine* engine, Options options,
                       QObject* parent = nullptr);
    ~MobileRelayService() override;

    // Starts or stops the local server (the Mobile tab's switch).
    void setLocalRelayRunning(bool running);
    bool localRelayEnabled() const { return m_options.localRelayEnabled && m_options.localRelayEnabled(); }
    void setLocalRelayEnabled(bool enabled)
    {
        if (m_options.setLocalRelayEnabled)
            m_options.setLocalRelayEnabled(enabled);
    }
    bool localRelayRunning() const { return m_server.isRunning(); }
    int port() const { return m_server.port(); }
    QString connectionToken() const { return m_server.connectionToken(); }
    QString localStatusText() const;
    QString localPeerNotice() const { return m_server.peerNotice(); }
    QString cloudStatusText() const;
    QString cloudPairingCode() const { return m_cloud ? m_cloud->pairingCode() : QString(); }
    QStringList cloudPairingCharacters() const;
    QString cloudStatusSymbol() const;
    QString cloudStatusTone() const;
    bool cloudBusy() const;
    bool cloudCanConnect() const;
    bool cloudCanRetry() const { return m_cloud && m_cloud->state() == CloudRelayClient::State::error; }
    bool cloudCanCancel() const;
    bool cloudCanDisconnect() const;
    QAbstractItemModel* devices() { return &m_devices; }
    // The Mobile tab shows: its rows' "Last seen" counts from now.
    Q_INVOKABLE void refreshDevices() { m_devices.refresh(); }

    Q_INVOKABLE void revoke(const QString& deviceId) { m_allowlist.revoke(deviceId); }
    Q_INVOKABLE void revokeAll() { m_allowlist.revokeAll(); }
    // Connect Mobile and Retry; Cancel and Disconnect (which forget the pairing).
    Q_INVOKABLE void activateCloudRelay();
    Q_INVOKABLE void deactivateCloudRelay();
    // "Copy Code": the clipboard then holds exactly the pairing code, as plain text.
    Q_INVOKABLE void copyPairingCode() const;
    // At start-up: resumes a saved room when the user wants automatic reconnection.
    void startCloudRelay();
    // At quit: leaves the cloud room and closes the local server; the pairing is kept.
    void stop();

    MobileRelayHandler& handler() { return m_handler; }
    MobileRelayServer& server() { return m_server; }
    DeviceAllowlist& allowlist() { return m_allowlist; }
    CloudRelayClient* cloudClient() { return m_cloud; }
    // The pairing prompt on screen, if any.
    DeviceApprovalPrompt* openPrompt() const { return m_openPrompt; }

signals:
    void localRelayChanged();
    void localPeerNoticeChanged();
    void cloudChanged();

private:
    void makeCloudClient(SettingsStore& settings);
    void showPrompt(const DeviceApprovalRequest& request, std::function<void(bool)> answer);

    DeviceAllowlist m_allowlist;
    MobileRelayHandler m_handler;
    MobileRelayServer m_server;
    ApprovedDevicesModel m_devices;
    QPointer<QQmlEngine> m_engine;
    Options m_options;
    bool m_wantsRunning = false;
    CloudRelayClient* m_cloud = nullptr;
    bool m_cloudAddressRefused = false;
    bool m_stopped = false;
    QPointer<DeviceApprovalPrompt> m_openPrompt;
};

// Builds the relay for the application.
class MobileRelayFactory {
public:
    static std::unique_ptr<MobileRelayService> create(MobileRelayLinks* links, SettingsStore& settings, QQmlEngine* engine,
                                                      MobileRelayService::Options options);
};

} // namespace velmo
