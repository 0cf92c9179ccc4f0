#include "app/analytics/AnalyticsConfig.h"

#include "core/ServiceRoot.h"

namespace velmo {

AnalyticsConfig AnalyticsConfig::builtIn()
{
    const QUrl base = serviceRootOnThisMachine().value_or(QUrl(QStringLiteral("https://analytics.velmo.org")));
    return {base, QStringLiteral("desktop.velmo.org"), QStringLiteral("6f0c4b52-3c1e-4a8e-9d2b-7e5f1a9c8b34")};
}

QUrl AnalyticsConfig::endpoint() const
{
    if (!baseUrl.isValid() || baseUrl.scheme().isEmpty() || baseUrl.host().isEmpty())
        return {};
    QUrl url = baseUrl;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/send"));
    return url;
}

} // namespace velmo
