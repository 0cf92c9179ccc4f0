#include "provisioning/ReleaseHosts.h"

#include "core/ServiceRoot.h"

#include <QHostAddress>

namespace velmo {

ReleaseHosts ReleaseHosts::defaults()
{
    if (const std::optional<QUrl> root = serviceRootOnThisMachine())
        return ReleaseHosts{*root, *root, *root, *root, *root};
    return ReleaseHosts{
        QUrl(QStringLiteral("https://storage.googleapis.com/claude-code-dist-86c565f3-f756-42ad-8dfa-d59b1c096819/")),
        QUrl(QStringLiteral("https://api.github.com")),
        QUrl(QStringLiteral("https://github.com")),
        QUrl(QStringLiteral("https://velmo.app")),
        QUrl(QStringLiteral("https://velmo.app/download")),
    };
}

QUrl ReleaseHosts::join(const QUrl& root, const QString& path)
{
    QString base = root.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return QUrl(base + QLatin1Char('/') + tail, QUrl::StrictMode);
}

bool isAllowedReleaseUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool isOpenableRemoteUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace velmo
