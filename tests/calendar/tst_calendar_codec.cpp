// The calendar files' encoding: what reads, what does not, and what survives a rewrite.
#include "CalendarFixture.h"
#include "support/TestEnvironment.h"
#include <QJsonDocument>
#include <QJsonArray>

using namespace velmo;
using namespace velmo::test;

class TestCalendarCodec : public QObject {
    Q_OBJECT
private slots:
    void readsDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // written form, or empty when refused
        QTest::newRow("fraction") << "2025-03-14T08:30:00.000Z" << "2025-03-14T08:30:00.000Z";
        QTest::newRow("no fraction") << "2025-03-14T09:00:00Z" << "2025-03-14T09:00:00.000Z";
        QTest::newRow("offset") << "2025-03-14T11:00:00+02:00" << "2025-03-14T09:00:00.000Z";
        QTest::newRow("finer fraction") << "2025-03-14T09:00:00.123456Z" << "2025-03-14T09:00:00.123Z";
        QTest::newRow("date only") << "2025-03-14" << "";
        QTest::newRow("zone-less") << "2025-03-14T09:00:00" << "";
        QTest::newRow("impossible") << "2025-02-30T09:00:00Z" << "";
    }
    void readsDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto day = CalendarCodec::decodeDayFile(
            QByteArray(R"({"date":"2025-03-14","events":[)") + eventJson("a", text) + "]}");
        if (expected.isEmpty()) {
            QVERIFY(!day);
            QCOMPARE(day.error().description, QStringLiteral("Invalid date: ") + text);
            return;
        }
        QVERIFY2(day, qPrintable(day ? QString() : day.error().description));
        const auto written = QJsonDocument::fromJson(CalendarCodec::encodeDayFile(day.value())).object();
        QCOMPARE(written["events"].toArray().at(0).toObject()["start"].toString(), expected);
    }

    void refusesBrokenEvents_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::newRow("missing tags") << QByteArray(eventJson("a", "2025-03-14T09:00:00Z")).replace(R"("tags":[],)", "");
        QTest::newRow("capital status") << QByteArray(eventJson("a", "2025-03-14T09:00:00Z")).replace("\"proposed\"", "\"Proposed\"");
        QTest::newRow("unknown source") << QByteArray(eventJson("a", "2025-03-14T09:00:00Z")).replace("\"agent\"", "\"robot\"");
        QTest::newRow("fractional minutes") << QByteArray(eventJson("a", "2025-03-14T09:00:00Z")).replace("\"duration_minutes\":0", "\"duration_minutes\":1.5");
        QTest::newRow("topic not text") << eventJson("a", "2025-03-14T09:00:00Z", ",\"topic\":3");
        QTest::newRow("tag not text") << QByteArray(eventJson("a", "2025-03-14T09:00:00Z")).replace(R"("tags":[])", R"("tags":[1])");
    }
    void refusesBrokenEvents()
    {
        QFETCH(QByteArray, event);
        const QByteArray file = QByteArray(R"({"date":"2025-03-14","events":[)") + eventJson("ok", "2025-03-14T08:00:00Z")
            + "," + event + "]}";
        QVERIFY(!CalendarCodec::decodeDayFile(file));
    }

    void writesSortedKeysAndDropsNulls()
    {
        const auto day = CalendarCodec::decodeDayFile(
            QByteArray(R"({"date":"2025-03-14","events":[)") + eventJson("a", "2025-03-14T09:00:00Z", ",\"topic\":null") + "]}");
        QVERIFY(day);
        QVERIFY(!day.value().events.at(0).topic);
        const QByteArray bytes = CalendarCodec::encodeDayFile(day.value());
        QVERIFY(!bytes.contains("topic"));
        QVERIFY(!bytes.contains("null"));
        QVERIFY(bytes.indexOf("\"created_at\"") < bytes.indexOf("\"duration_minutes\""));
        QVERIFY(bytes.indexOf("\"start\"") < bytes.indexOf("\"updated_at\""));
        QVERIFY(bytes.contains("\"duration_minutes\": 0"));
        QVERIFY(bytes.contains("\n    ")); // pretty-printed
    }

    void keepsUnknownKeysAndRecurrences()
    {
        const QByteArray dayBytes = QByteArray(R"({"date":"2025-03-14","source_tool":"x","events":[)")
            + eventJson("a", "2025-03-14T09:00:00Z", R"(,"location":{"room":"B"})") + "]}";
        const auto day = CalendarCodec::decodeDayFile(dayBytes);
        QVERIFY(day);
        const auto again = CalendarCodec::decodeDayFile(CalendarCodec::encodeDayFile(day.value()));
        QVERIFY(again);
        QCOMPARE(again.value().events.at(0).unknownKeys["location"].toObject()["room"].toString(), QStringLiteral("B"));
        QCOMPARE(again.value().unknownKeys["source_tool"].toString(), QStringLiteral("x"));
        QCOMPARE(again.value().events, day.value().events);

        const QByteArray metaBytes = R"({"timezone":"Europe/Lisbon","color":"red",
            "recurrences":[{"id":"r1","title":"Standup","rrule":"FREQ=DAILY","start_time":"09:00","duration_minutes":15,
              "participants":["A"],"tags":[],"source":"user","created_at":"2025-01-01T00:00:00Z","by_day":["MO"]}],
            "filters":{"show_routines":false,"show_proposed":true,"tag_filter":["x"],"density":2}})";
        const auto meta = CalendarCodec::decodeMeta(metaBytes);
        QVERIFY2(meta, qPrintable(meta ? QString() : meta.error().description));
        const auto metaAgain = CalendarCodec::decodeMeta(CalendarCodec::encodeMeta(meta.value()));
        QVERIFY(metaAgain);
        QCOMPARE(metaAgain.value().recurrences, meta.value().recurrences);
        QCOMPARE(metaAgain.value().recurrences.at(0).unknownKeys["by_day"].toArray().size(), 1);
        QCOMPARE(metaAgain.value().filters, meta.value().filters);
        QCOMPARE(metaAgain.value().filters.unknownKeys["density"].toInt(), 2);
        QCOMPARE(metaAgain.value().unknownKeys["color"].toString(), QStringLiteral("red"));
        QCOMPARE(metaAgain.value().timezone, QStringLiteral("Europe/Lisbon"));
    }

    void dayKeys_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("ordinary") << QDate(2025, 3, 14) << "2025-03-14";
        QTest::newRow("year one") << QDate(1, 1, 1) << "0001-01-01";
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << "9999-12-31";
        QTest::newRow("year 10000") << QDate(10000, 1, 1) << "";
        QTest::newRow("before year one") << QDate(-1, 1, 1) << "";
        QTest::newRow("invalid") << QDate() << "";
    }
    void dayKeys()
    {
        QFETCH(QDate, date);
        QFETCH(QString, key);
        QCOMPARE(CalendarCodec::dayKey(date), key);
    }
};

VELMO_TEST_MAIN(TestCalendarCodec)
#include "tst_calendar_codec.moc"
