#include "core/ServiceRoot.h"

#include "core/Log.h"

namespace velmo {
namespace {

// localhost, ::1 or 127.0.0.0/8 (QUrl writes an IPv4 host in full).
bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        bool number = false;
        return part.toUInt(&number) <= 255 && number;
    });
}

} // namespace

std::optional<QUrl> serviceRootOnThisMachine(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    const QUrl root(value, QUrl::StrictMode);
    const bool loopback = isLoopbackHost(root.host());
    const bool web = root.scheme() == QLatin1String("http") || root.scheme() == QLatin1String("https");
    if (!root.isValid() || !web || !loopback || !root.userInfo().isEmpty()) {
        logWarning(app) << QStringLiteral("app: VELMO_SERVICE_ROOT is not an address on this machine; ignored");
        return std::nullopt;
    }
    return root;
}

std::optional<QUrl> serviceRootOnThisMachine()
{
    return serviceRootOnThisMachine(qEnvironmentVariable("VELMO_SERVICE_ROOT"));
}

} // namespace velmo
