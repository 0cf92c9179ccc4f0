// Decoding Browser Weft site maps and flows, and a site's status label.
#include "organization/SiteIntegration.h"
#include "support/TestEnvironment.h"

using namespace velmo;

namespace {

const QByteArray kSite = R"({"schema_version":"1.2","domain":"example.com","last_updated":"2026-01-01",
    "rate_limits":{"min_delay_ms":100,"max_delay_ms":900,"max_requests_per_minute":20,"cooldown_after_error_ms":5000},
    "pages":{"home":{"selectors":{"search":"#q"}}},
    "selector_history":[{"old_selector":"#a","new_selector":"#b","healed_at":"t1"}]})";

const QByteArray kFlow = R"({"schema_version":"1","id":"f1","routine_id":"ops/r","site":"example.com",
    "status":"active","last_updated":"t","run_count":3,
    "funnels":[{"id":"u1","name":"Search","repeatable":null,"steps":[{"id":"s1","action":"click","details":{"x":1}}]}]})";

QByteArray edited(QByteArray json, const QByteArray& from, const QByteArray& to)
{
    return json.replace(from, to);
}

FlowData flowWithStatus(const QString& status)
{
    FlowData flow = FlowData::fromJson(kFlow).value();
    flow.status = status;
    return flow;
}

} // namespace

class TestWeftModel : public QObject {
    Q_OBJECT
private slots:
    void siteMaps_data();
    void siteMaps();
    void flows_data();
    void flows();
    void decodedValues();
    void statusLabels_data();
    void statusLabels();
};

void TestWeftModel::siteMaps_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("full") << kSite << true;
    QTest::newRow("numeric schema version") << edited(kSite, R"("1.2")", "1.2") << false;
    QTest::newRow("empty pages and history") << edited(edited(kSite, R"({"home":{"selectors":{"search":"#q"}}})", "{}"),
                                                       R"([{"old_selector":"#a","new_selector":"#b","healed_at":"t1"}])", "[]") << true;
    QTest::newRow("no pages") << edited(kSite, R"("pages":{"home":{"selectors":{"search":"#q"}}},)", "") << false;
    QTest::newRow("fractional delay") << edited(kSite, "100", "100.5") << false;
    QTest::newRow("page without selectors") << edited(kSite, R"({"selectors":{"search":"#q"}})", R"({"description":"x"})") << false;
    QTest::newRow("history without healed_at") << edited(kSite, R"(,"healed_at":"t1")", "") << false;
    QTest::newRow("extra keys") << edited(kSite, R"("domain")", R"("extra":[1,2],"domain")") << true;
}

void TestWeftModel::siteMaps()
{
    QFETCH(QByteArray, json);
    QTEST(SiteMapData::fromJson(json).has_value(), "decodes");
}

void TestWeftModel::flows_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("full") << kFlow << true;
    QTest::newRow("no created_by") << kFlow << true;
    QTest::newRow("no run_count") << edited(kFlow, R"("run_count":3,)", "") << false;
    QTest::newRow("fractional run_count") << edited(kFlow, R"("run_count":3)", R"("run_count":3.5)") << false;
    QTest::newRow("repeatable as string") << edited(kFlow, R"("repeatable":null)", R"("repeatable":"yes")") << false;
    QTest::newRow("step without action") << edited(kFlow, R"(,"action":"click")", "") << false;
}

void TestWeftModel::flows()
{
    QFETCH(QByteArray, json);
    QTEST(FlowData::fromJson(json).has_value(), "decodes");
}

void TestWeftModel::decodedValues()
{
    const SiteMapData site = SiteMapData::fromJson(kSite).value();
    QCOMPARE(site.rateLimits.cooldownAfterErrorMs, 5000);
    const PageMap home = site.pages.value("home");
    QVERIFY(!home.urlPattern && !home.description && !home.readySelector);
    QCOMPARE(home.selectors.value("search"), QString("#q"));
    QCOMPARE(site.selectorHistory.first().id(), QString("t1-#a"));
    const FlowData flow = FlowData::fromJson(kFlow).value();
    QVERIFY(!flow.createdBy);
    QVERIFY(!flow.funnels.first().repeatable);
    QCOMPARE(flow.funnels.first().steps.first().action, QString("click"));
    QVERIFY(FlowData::fromJson(kFlow) == FlowData::fromJson(kFlow));
}

void TestWeftModel::statusLabels_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("color");
    QColor faint(Qt::white);
    faint.setAlphaF(0.45);
    QTest::newRow("no flows") << QStringList{} << "Map Only" << faint;
    QTest::newRow("validated and other") << QStringList{"validated", "draft"} << "Validated" << QColor("#007AFF");
    QTest::newRow("capital Active") << QStringList{"Active"} << "Draft" << QColor("#FF9500");
    QTest::newRow("validated and active") << QStringList{"validated", "active"} << "Active" << QColor("#34C759");
}

void TestWeftModel::statusLabels()
{
    QFETCH(QStringList, statuses);
    SiteIntegration integration;
    integration.siteMap = SiteMapData::fromJson(kSite).value();
    integration.id = integration.siteMap.domain;
    for (const QString& status : statuses)
        integration.flows.append(flowWithStatus(status));
    QTEST(integration.statusLabel(), "label");
    QTEST(integration.statusColor(), "color");
}

VELMO_TEST_MAIN(TestWeftModel)
#include "tst_weft_model.moc"
