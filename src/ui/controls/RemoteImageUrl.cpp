#include "ui/controls/RemoteImageUrl.h"

#include <QHostAddress>

namespace velmo {

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool RemoteImageUrl::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString RemoteImageUrl::source(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isAllowed(url))
        return {};
    return QStringLiteral("image://remote/") + QString::fromLatin1(QUrl::toPercentEncoding(url.toString(QUrl::FullyEncoded)));
}

QUrl RemoteImageUrl::fromImageId(const QString& id)
{
    return QUrl(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::StrictMode);
}

} // namespace velmo
