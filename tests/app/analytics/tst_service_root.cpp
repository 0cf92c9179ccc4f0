// VELMO_SERVICE_ROOT moves every service the app asks on its own (release
// and version hosts, usage events) to one root on this machine, and nowhere else.
#include "app/analytics/AnalyticsConfig.h"
#include "core/ServiceRoot.h"
#include "provisioning/ReleaseHosts.h"
#include "support/TestEnvironment.h"

#include <QtTest>

using namespace velmo;

class TestServiceRoot : public QObject {
    Q_OBJECT
private slots:
    void onlyARootOnThisMachineMovesTheServices_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("not set") << "" << false;
        QTest::newRow("a closed loopback port") << "http://127.0.0.1:9/" << true;
        QTest::newRow("another loopback address") << "http://127.3.4.5:8080" << true;
        QTest::newRow("localhost over https") << "https://localhost:4443/root/" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:9/" << true;
        QTest::newRow("a public host") << "https://analytics.example.com/" << false;
        QTest::newRow("a host named like loopback") << "http://127.0.0.1.example.com/" << false;
        QTest::newRow("a private network address") << "http://192.168.1.2:9/" << false;
        QTest::newRow("another scheme") << "ftp://127.0.0.1/" << false;
        QTest::newRow("with a user") << "http://someone@127.0.0.1:9/" << false;
        QTest::newRow("no address") << "not a url" << false;
    }
    void onlyARootOnThisMachineMovesTheServices()
    {
        QFETCH(QString, value);
        QFETCH(bool, taken);
        const ReleaseHosts publicHosts = ReleaseHosts::defaults();
        const QUrl publicAnalytics = AnalyticsConfig::builtIn().baseUrl;
        QVERIFY(publicHosts.versionService.scheme() == QLatin1String("https"));
        qputenv("VELMO_SERVICE_ROOT", value.toUtf8());
        const auto root = serviceRootOnThisMachine();
        const ReleaseHosts hosts = ReleaseHosts::defaults();
        const AnalyticsConfig analytics = AnalyticsConfig::builtIn();
        qunsetenv("VELMO_SERVICE_ROOT");
        QCOMPARE(root.has_value(), taken);
        const QUrl expected(value);
        // Every entry point that names a public host follows the same rule.
        const QList<std::pair<QUrl, QUrl>> entries = {
            {hosts.claudeStorageRoot, publicHosts.claudeStorageRoot},
            {hosts.githubApi, publicHosts.githubApi},
            {hosts.githubDownloads, publicHosts.githubDownloads},
            {hosts.versionService, publicHosts.versionService},
            {hosts.releasePage, publicHosts.releasePage},
            {analytics.baseUrl, publicAnalytics},
        };
        for (const auto& [used, publicOne] : entries)
            QCOMPARE(used, taken ? expected : publicOne);
    }
};

VELMO_TEST_MAIN(TestServiceRoot)
#include "tst_service_root.moc"
