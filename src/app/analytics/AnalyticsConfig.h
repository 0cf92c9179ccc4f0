#pragma once
// Where usage events go: the collector's base address, the host name the
// desktop app reports and the collector's site identifier.
#include <QString>
#include <QUrl>

namespace velmo {

struct AnalyticsConfig {
    QUrl baseUrl;
    QString hostname;
    QString website;

    // The values shipped with the build (the base moved by VELMO_SERVICE_ROOT, core/ServiceRoot.h).
    static AnalyticsConfig builtIn();
    // The base address with the path "/api/send"; invalid when the base is.
    QUrl endpoint() const;
};

} // namespace velmo
