// Analytics events against a collector on loopback.
#include "support/TestEnvironment.h"

#include "app/analytics/AnalyticsService.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "support/FakeCollector.h"

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace velmo;
using velmo::test::FakeCollector;

namespace {

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    FakeCollector collector;
    AnalyticsService service{settings, {collector.baseUrl(), QStringLiteral("desktop.test"), QStringLiteral("site-1")}};
};

} // namespace

class TestAnalyticsService : public QObject {
    Q_OBJECT
private slots:
    void namedEventPostsTheBodyAndHeaders()
    {
        Fixture f;
        f.service.track(QStringLiteral("app-launch"), QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
        QTRY_COMPARE(f.collector.requests.size(), 1);
        const auto& request = f.collector.requests.first();
        QCOMPARE(request.requestLine, QByteArray("POST /api/send HTTP/1.1"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QVERIFY(request.headers.value("user-agent").startsWith("Velmo/"));
        QCOMPARE(request.body.value(QStringLiteral("type")).toString(), QStringLiteral("event"));
        const QJsonObject payload = request.body.value(QStringLiteral("payload")).toObject();
        QCOMPARE(payload.keys().size(), 9);
        QCOMPARE(payload.value(QStringLiteral("name")).toString(), QStringLiteral("app-launch"));
        QCOMPARE(payload.value(QStringLiteral("url")).toString(), QStringLiteral("/app"));
        QCOMPARE(payload.value(QStringLiteral("title")).toString(), QStringLiteral("Velmo Desktop"));
        QCOMPARE(payload.value(QStringLiteral("hostname")).toString(), QStringLiteral("desktop.test"));
        QCOMPARE(payload.value(QStringLiteral("website")).toString(), QStringLiteral("site-1"));
        QCOMPARE(payload.value(QStringLiteral("id")).toString(), f.service.sessionId());
        // No screen in a console process: the fallback size.
        QCOMPARE(payload.value(QStringLiteral("screen")).toString(), QStringLiteral("1440x900"));
        const QJsonObject data = payload.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("app_version")).toString(), appVersionString());
        QCOMPARE(data.value(QStringLiteral("os_version")).toString().count(QLatin1Char('.')), 2);
    }

    void pageViewHasSevenKeysAndExtraDataReplacesBuiltIns()
    {
        Fixture f;
        const QJsonObject page = f.service.eventBody(std::nullopt, QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
        const QJsonObject payload = page.value(QStringLiteral("payload")).toObject();
        QCOMPARE(payload.keys().size(), 7);
        QVERIFY(!payload.contains(QStringLiteral("name")) && !payload.contains(QStringLiteral("data")));
        const QJsonObject named = f.service.eventBody(QStringLiteral("x"), QStringLiteral("/u"), QStringLiteral("t"),
            {{QStringLiteral("app_version"), QStringLiteral("9.9.9")}, {QStringLiteral("n"), 3}});
        const QJsonObject data = named.value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("app_version")).toString(), QStringLiteral("9.9.9"));
        QCOMPARE(data.value(QStringLiteral("n")).toInt(), 3);
    }

    void nothingIsSentWhileAnalyticsIsOff()
    {
        Fixture f;
        f.service.setEnabled(false);
        f.service.trackPageView(QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
        f.service.track(QStringLiteral("app-hide"), QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
        f.service.setEnabled(true);
        f.service.track(QStringLiteral("app-show"), QStringLiteral("/app"), QStringLiteral("Velmo Desktop"));
        QTRY_COMPARE(f.collector.requests.size(), 1);
        QTest::qWait(200);
        QCOMPARE(f.collector.requests.size(), 1);
        QCOMPARE(f.collector.requests.first().body.value(QStringLiteral("payload")).toObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("app-show"));
    }

    void sessionIdIsKeptAcrossStartsUntilDeleted()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        const QString first = AnalyticsService(settings).sessionId();
        QCOMPARE(first.size(), 36);
        QCOMPARE(settings.stringValue(QLatin1String(AnalyticsService::kSessionIdKey)), first);
        QCOMPARE(AnalyticsService(settings).sessionId(), first);
        settings.remove(QLatin1String(AnalyticsService::kSessionIdKey));
        QVERIFY(AnalyticsService(settings).sessionId() != first);
    }

    void screenTextDropsFractions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("1512x982") << QSize(1512, 982) << QStringLiteral("1512x982");
        QTest::newRow("no screen") << QSize() << QStringLiteral("1440x900");
    }
    void screenTextDropsFractions()
    {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QCOMPARE(AnalyticsService::screenText(size.isValid() ? std::optional(size) : std::nullopt), text);
    }

    void endpointWithoutAddressSendsNothing()
    {
        QCOMPARE(AnalyticsConfig{}.endpoint(), QUrl());
        QCOMPARE(AnalyticsConfig{QUrl(QStringLiteral("https://c.example/base/"))}.endpoint(),
            QUrl(QStringLiteral("https://c.example/base/api/send")));
    }
};

VELMO_TEST_MAIN(TestAnalyticsService)
#include "tst_analytics_service.moc"
