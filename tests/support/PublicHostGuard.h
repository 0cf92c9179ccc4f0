#pragma once
// A test reaches loopback hosts only. The guard ends a test process that asks
// a public host through Qt's network classes, naming the host; the parts a
// test builds are pointed at a closed loopback port unless it gives its own.
#include "app/analytics/AnalyticsConfig.h"
#include "provisioning/ReleaseHosts.h"

namespace velmo::test {

// Every connection Qt makes is checked; one to a host other than this
// machine ends the process. Installed before main in every test program
// (PublicHostGuardForEveryTest.cpp, linked by velmo_test).
void guardPublicHosts();

// Web pages take the application's proxy from the guard, which keeps Qt
// WebEngine off its own settings (a --proxy-server flag among them): a test
// whose loopback server answers for every host names its port here, before
// the first web view.
void proxyWebPagesThrough(quint16 loopbackPort);

// Release and version hosts at a loopback port where nothing listens: a
// lookup fails at once, as it would offline.
inline QUrl closedLoopbackUrl() { return QUrl(QStringLiteral("http://127.0.0.1:9/")); }

inline ReleaseHosts closedReleaseHosts()
{
    const QUrl closed = closedLoopbackUrl();
    return ReleaseHosts{closed, closed, closed, closed, closed};
}

// The built-in usage collector's site, sent to the closed port.
inline AnalyticsConfig closedAnalytics()
{
    AnalyticsConfig config = AnalyticsConfig::builtIn();
    config.baseUrl = closedLoopbackUrl();
    return config;
}

} // namespace velmo::test
