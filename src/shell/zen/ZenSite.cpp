#include "shell/zen/ZenSite.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace velmo {
namespace {

bool isLoopback(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool hostMatches(const QString& host, const QString& catalogueHost)
{
    return host == catalogueHost || host.endsWith(QLatin1Char('.') + catalogueHost);
}

} // namespace

ZenSite ZenSite::standard()
{
    return {QUrl(QStringLiteral("https://www.youtube.com/watch")), {QStringLiteral("youtube.com")},
        {QStringLiteral("accounts.google.com")}};
}

QUrl ZenSite::homePage() const
{
    return watchBase.resolved(QUrl(QStringLiteral("/")));
}

bool ZenSite::isSignInUrl(const QUrl& url) const
{
    const QString host = url.host().toLower();
    return !host.isEmpty()
        && std::any_of(signInHosts.begin(), signInHosts.end(),
            [&host](const QString& h) { return hostMatches(host, h.toLower()); });
}

bool ZenSite::isCatalogueUrl(const QUrl& url) const
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    const bool secure = url.scheme() == QLatin1String("https")
        || (url.scheme() == QLatin1String("http") && isLoopback(host));
    if (!secure)
        return false;
    return std::any_of(hosts.begin(), hosts.end(), [&host](const QString& h) { return hostMatches(host, h.toLower()); });
}

bool ZenSite::allowsNavigation(const QUrl& url, bool isMainFrame) const
{
    if (isMainFrame)
        return isCatalogueUrl(url);
    return url.scheme() == QLatin1String("https") || url.toString() == QLatin1String("about:blank")
        || isCatalogueUrl(url);
}

QString zenUserAgent(const QString& engineAgent)
{
    static const QRegularExpression token(QStringLiteral("\\s*QtWebEngine/\\S+"));
    return QString(engineAgent).remove(token).simplified();
}

} // namespace velmo
