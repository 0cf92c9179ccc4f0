#include "relay/MobileRelayService.h"

#include "core/Log.h"
#include "platform/SecretStore.h"
#include "relay/DeviceApprovalPrompt.h"
#include "ui/controls/WindowSettling.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSysInfo>
#include <QQuickWindow>

namespace velmo {
namespace {

// No relay service is built in: the cloud side waits for an address.
const QString kNoCloudAddressText =
    QStringLiteral("Cloud relay off \u2014 no relay address is set (VELMO_CLOUD_RELAY_URL)");

// The computer's name as people see it: the pretty hostname when set.
QString computerName()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("PRETTY_HOSTNAME=")) {
                const QString value = QString::fromUtf8(line.mid(16)).trimmed().remove(QLatin1Char('"'));
                if (!value.isEmpty())
                    return value;
            }
        }
    }
    return QSysInfo::machineHostName();
}

} // namespace

MobileRelayService::MobileRelayService(MobileRelayLinks* links, SettingsStore& settings, QQmlEngine* engine, Options options,
                                       QObject* parent)
    : QObject(parent), m_allowlist(settings, options.clock), m_handler(links, &m_allowlist), m_devices(&m_allowlist), m_engine(engine),
      m_options(std::move(options))
{
    m_allowlist.load();
    m_handler.setHostName(computerName());
    m_handler.setConnectionToken(m_server.connectionToken());
    m_handler.setApprover([this](const DeviceApprovalRequest& request, std::function<void(bool)> answer) {
        showPrompt(request, std::move(answer));
    });
    m_server.setHandler(&m_handler);
    m_server.setPortReclaimer(m_options.reclaimer);
    connect(&m_server, &MobileRelayServer::isRunningChanged, this, &MobileRelayService::localRelayChanged);
    connect(&m_server, &MobileRelayServer::peerNoticeChanged, this, &MobileRelayService::localPeerNoticeChanged);
    connect(&m_server, &MobileRelayServer::startFinished, this, [this](bool listening) {
        if (listening)
            logInfo(relay) << QStringLiteral("Local relay server started on port %1").arg(m_server.port());
        emit localRelayChanged();
    });
    // The phone whose prompt is open went away: its answer would count for nothing.
    connect(&m_handler, &MobileRelayHandler::approvalWithdrawn, this, [this] {
        if (m_openPrompt)
            m_openPrompt->reject();
    });
    makeCloudClient(settings);
}

void MobileRelayService::makeCloudClient(SettingsStore& settings)
{
    if (m_options.cloudRelayUrl.isEmpty() || !m_options.cloudRelayEnabled)
        return;
    const auto endpoint = CloudRelayClient::endpointFor(m_options.cloudRelayUrl);
    if (!endpoint) {
        // The room token would travel in the clear.
        logError(relay) << QStringLiteral("Cloud relay address refused: it must use wss (ws only to this computer)");
        m_cloudAddressRefused = true;
        return;
    }
    SecretStore& secrets = m_options.secrets ? *m_options.secrets : SecretStore::shared();
    m_cloud = new CloudRelayClient(*endpoint, settings, secrets, this);
    m_cloud->setHandler(&m_handler);
    connect(m_cloud, &CloudRelayClient::stateChanged, this, &MobileRelayService::cloudChanged);
    connect(m_cloud, &CloudRelayClient::reconnectChanged, this, &MobileRelayService::cloudChanged);
}

void MobileRelayService::startCloudRelay()
{
    if (!m_options.cloudRelayEnabled) {
        logDebug(relay) << QStringLiteral("Cloud relay disabled (relay.cloud.enabled = false)");
        return;
    }
    if (m_cloud && m_options.cloudRelayAutoReconnect && m_cloud->hasSavedRoom()) {
        logDebug(relay) << QStringLiteral("Cloud relay auto-reconnecting saved session");
        m_cloud->connectRelay();
        return;
    }
    logDebug(relay) << QStringLiteral("Cloud relay ready (user must initiate via Settings)");
}

void MobileRelayService::activateCloudRelay()
{
    if (m_cloud)
        m_cloud->connectRelay();
    logDebug(relay) << QStringLiteral("Cloud relay activated by user");
}

void MobileRelayService::deactivateCloudRelay()
{
    if (m_cloud)
        m_cloud->deactivate();
    logDebug(relay) << QStringLiteral("Cloud relay deactivated by user");
}

MobileRelayService::~MobileRelayService() { stop(); }

void MobileRelayService::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_cloud)
        m_cloud->disconnectRelay();
    m_server.stop();
    logDebug(relay) << QStringLiteral("Mobile relay stopped");
}

void MobileRelayService::setLocalRelayRunning(bool running)
{
    m_wantsRunning = running;
    if (running) {
        m_server.start(m_options.autoReclaimPorts);
    } else {
        m_server.stop();
        logDebug(relay) << QStringLiteral("Local relay disabled (relay.local.enabled = false)");
    }
    emit localRelayChanged();
}

QString MobileRelayService::localStatusText() const
{
    if (m_server.isRunning())
        return QStringLiteral("Listening on port %1").arg(m_server.port());
    return m_wantsRunning ? QStringLiteral("Could not listen on port %1").arg(MobileRelayServer::kDefaultPort)
                          : QStringLiteral("Off \u2014 phones on your network cannot connect");
}

QString MobileRelayService::cloudStatusText() const
{
    using State = CloudRelayClient::State;
    if (!m_options.cloudRelayEnabled)
        return QStringLiteral("Cloud relay disabled");
    if (m_cloudAddressRefused)
        return QStringLiteral("Cloud relay address refused: it must use wss");
    if (!m_cloud)
        return kNoCloudAddressText;
    switch (m_cloud->state()) {
    case State::disconnected: return QStringLiteral("Ready to connect");
    case State::connecting: return QStringLiteral("Connecting to relay...");
    case State::waitingForMobile: return QStringLiteral("Waiting for mobile");
    case State::paired: return QStringLiteral("Mobile connected");
    case State::peerOffline: return QStringLiteral("Mobile offline");
    case State::error: break;
    }
    return m_cloud->isReconnecting()
        ? QStringLiteral("Reconnecting... (attempt %1) \u2014 %2").arg(m_cloud->currentReconnectAttempt()).arg(m_cloud->errorText())
        : m_cloud->errorText();
}

QStringList MobileRelayService::cloudPairingCharacters() const
{
    QStringList characters;
    for (const QChar c : cloudPairingCode())
        characters << QString(c);
    return characters;
}

QString MobileRelayService::cloudStatusSymbol() const
{
    using State = CloudRelayClient::State;
    if (!m_cloud)
        return QStringLiteral("icloud.slash");
    switch (m_cloud->state()) {
    case State::disconnected: return QStringLiteral("icloud.slash");
    case State::connecting: return {};
    case State::waitingForMobile: return QStringLiteral("icloud.and.arrow.down");
    case State::paired: return QStringLiteral("icloud.fill");
    case State::peerOffline: return QStringLiteral("icloud");
    case State::error: break;
    }
    return m_cloud->isReconnecting() ? QString() : QStringLiteral("exclamationmark.icloud");
}

QString MobileRelayService::cloudStatusTone() const
{
    using State = CloudRelayClient::State;
    if (!m_options.cloudRelayEnabled)
        return QStringLiteral("tertiary");
    if (!m_cloud)
        return QStringLiteral("secondary");
    switch (m_cloud->state()) {
    case State::disconnected:
    case State::connecting: return QStringLiteral("secondary");
    case State::waitingForMobile:
    case State::peerOffline: return QStringLiteral("orange");
    case State::paired: return QStringLiteral("green");
    case State::error: break;
    }
    return m_cloud->isReconnecting() ? QStringLiteral("orange") : QStringLiteral("red");
}

void MobileRelayService::copyPairingCode() const
{
    const QString code = cloudPairingCode();
    if (code.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(code);
    }
}

bool MobileRelayService::cloudBusy() const
{
    return m_cloud && (m_cloud->state() == CloudRelayClient::State::connecting || m_cloud->isReconnecting());
}

bool MobileRelayService::cloudCanConnect() const
{
    return m_cloud && m_cloud->state() == CloudRelayClient::State::disconnected;
}

bool MobileRelayService::cloudCanCancel() const
{
    return m_cloud && (m_cloud->state() == CloudRelayClient::State::connecting || m_cloud->state() == CloudRelayClient::State::waitingForMobile);
}

bool MobileRelayService::cloudCanDisconnect() const
{
    using State = CloudRelayClient::State;
    return m_cloud && (m_cloud->state() == State::paired || m_cloud->state() == State::peerOffline || m_cloud->state() == State::error);
}

void MobileRelayService::showPrompt(const DeviceApprovalRequest& request, std::function<void(bool)> answer)
{
    auto* prompt = new DeviceApprovalPrompt(request, std::move(answer), this);
    m_openPrompt = prompt;
    if (!m_engine) {
        prompt->reject(); // nobody can approve: never trust silently
        prompt->deleteLater();
        return;
    }
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Relay/DeviceApprovalWindow.qml")));
    QObject* created = !component.isReady() ? nullptr : component.createWithInitialProperties({{QStringLiteral("prompt"), QVariant::fromValue(prompt)}});
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (!window) {
        logError(relay) << QStringLiteral("handler: could not show the pairing prompt: ") + component.errorString();
        delete created;
        prompt->reject();
        prompt->deleteLater();
        return;
    }
    connect(prompt, &DeviceApprovalPrompt::finished, window, [window, prompt] {
        window->hide();
        window->deleteLater();
        prompt->deleteLater();
    });
    // Mapped at its own height, the window manager puts it where each later show puts it.
    settleLayoutBeforeShow(*window);
    window->show();
    window->raise();
}

std::unique_ptr<MobileRelayService> MobileRelayFactory::create(MobileRelayLinks* links, SettingsStore& settings, QQmlEngine* engine,
                                                               MobileRelayService::Options options)
{
    return std::make_unique<MobileRelayService>(links, settings, engine, std::move(options));
}

} // namespace velmo
