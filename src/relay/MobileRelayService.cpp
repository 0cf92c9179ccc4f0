#include "relay/MobileRelayService.h"

#include "core/Log.h"
#include "relay/DeviceApprovalPrompt.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSysInfo>
#include <QWindow>

namespace velmo {
namespace {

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
    : QObject(parent), m_allowlist(settings), m_handler(links, &m_allowlist), m_devices(&m_allowlist), m_engine(engine),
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
    connect(&m_server, &MobileRelayServer::startFinished, this, &MobileRelayService::localRelayChanged);
}

MobileRelayService::~MobileRelayService()
{
    m_server.stop();
    logDebug(relay) << QStringLiteral("Mobile relay stopped");
}

void MobileRelayService::setLocalRelayRunning(bool running)
{
    m_wantsRunning = running;
    if (running) {
        m_server.start(m_options.autoReclaimPorts);
        logInfo(relay) << QStringLiteral("Local relay server started on port %1").arg(m_server.port());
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
    return m_options.cloudRelayUrl.isEmpty() ? QStringLiteral("Cloud relay not configured")
                                             : QStringLiteral("Cloud relay not available in this build");
}

void MobileRelayService::showPrompt(const DeviceApprovalRequest& request, std::function<void(bool)> answer)
{
    auto* prompt = new DeviceApprovalPrompt(request, std::move(answer), this);
    if (!m_engine) {
        prompt->reject(); // nobody can approve: never trust silently
        prompt->deleteLater();
        return;
    }
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Relay/DeviceApprovalWindow.qml")));
    QObject* created = !component.isReady() ? nullptr : component.createWithInitialProperties({{QStringLiteral("prompt"), QVariant::fromValue(prompt)}});
    auto* window = qobject_cast<QWindow*>(created);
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
    window->show();
    window->raise();
}

std::unique_ptr<MobileRelayService> MobileRelayFactory::create(MobileRelayLinks* links, SettingsStore& settings, QQmlEngine* engine,
                                                               MobileRelayService::Options options)
{
    return std::make_unique<MobileRelayService>(links, settings, engine, std::move(options));
}

} // namespace velmo
