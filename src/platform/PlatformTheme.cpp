#include "platform/PlatformTheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <future>
#include <memory>
#include <thread>

namespace velmo {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kProbeConnection = QStringLiteral("velmo-portal-probe");

// Without an address or the per-user bus socket there is no bus to ask: this
// keeps libdbus from autolaunching one just to answer.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

QDBusMessage askBus(QDBusConnection& bus, const QString& method, const QVariantList& arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, timeoutMs);
}

bool portalKnownTo(QDBusConnection& bus, int timeoutMs)
{
    const QDBusMessage owner = askBus(bus, QStringLiteral("NameHasOwner"), {kPortalService}, timeoutMs);
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
        return true;
    const QDBusMessage activatable = askBus(bus, QStringLiteral("ListActivatableNames"), {}, timeoutMs);
    return activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kPortalService);
}

bool askSessionBus(std::chrono::milliseconds timeout)
{
    bool known = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kProbeConnection);
        known = bus.isConnected() && portalKnownTo(bus, int(timeout.count()));
    }
    QDBusConnection::disconnectFromBus(kProbeConnection);
    return known;
}

} // namespace

QByteArray platformThemeToUse(bool portalOnSessionBus, const QByteArray& userTheme)
{
    if (!userTheme.trimmed().isEmpty() || !portalOnSessionBus)
        return {};
    return kPortalPlatformTheme;
}

bool desktopPortalOnSessionBus(std::chrono::milliseconds timeout)
{
    if (!sessionBusReachable())
        return false;
    // The bus library waits up to 25 s for a bus that takes the connection but
    // never answers; the app waits `timeout` and leaves the probe to end alone.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> known = answer->get_future();
    std::thread([answer, timeout] { answer->set_value(askSessionBus(timeout)); }).detach();
    return known.wait_for(timeout) == std::future_status::ready && known.get();
}

bool choosePlatformTheme()
{
    const QByteArray userTheme = qgetenv("QT_QPA_PLATFORMTHEME");
    if (!userTheme.trimmed().isEmpty())
        return false;
    const QByteArray theme = platformThemeToUse(desktopPortalOnSessionBus(std::chrono::milliseconds(500)), userTheme);
    if (theme.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORMTHEME", theme);
    return true;
}

} // namespace velmo
