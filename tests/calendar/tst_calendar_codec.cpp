// The calendar files' encoding: what reads, what does not, and what survives a rewrite.
#include "CalendarFixture.h"
#include "calendar/CalendarDayFileReader.h"
#include "support/TestEnvironment.h"
#include <QJsonDocument>
#include <QJsonArray>

using namespace velmo;
using namespace velmo::test;

namespace {

// A day whose event sets every field, with text that needs escaping.
CalendarDayFile richDay()
{
    CalendarEvent e = makeEvent(QStringLiteral("evt_1"), utc("2025-03-14T09:15:00.250Z"), 45);
    e.title = QStringLiteral("Review \"Q1\" \u00e9t\u00e9 \U0001F4C5");
    e.participants = {QStringLiteral("planner"), QStringLiteral("writer")};
    e.topic = QStringLiteral("Plan");
    e.outcome = QStringLiteral("Agreed");
    e.department = QStringLiteral("ops");
    e.project = QStringLiteral("site");
    e.tags = {QStringLiteral("weekly")};
    e.sourceAgent = QStringLiteral("planner");
    e.sourceRoutine = QStringLiteral("r1");
    e.status = CalendarEventStatus::confirmed;
    e.notes = QStringLiteral("Line one\n\tLine two \\ \b\f\r\x01 end");
    e.recurrenceId = QStringLiteral("rec");
    e.externalId = QStringLiteral("ext");
    return CalendarDayFile{QStringLiteral("2025-03-14"), {e, makeEvent(QStringLiteral("evt_2"), e.start)}, {}};
}

// What the files decode to through the parsed document.
Result<CalendarDayFile, CalendarDecodeError> generalDecode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return CalendarDecodeError{QStringLiteral("not valid JSON: ") + error.errorString()};
    if (!document.isObject())
        return CalendarDecodeError{QStringLiteral("not a JSON object")};
    return CalendarCodec::decodeDayObject(document.object());
}

} // namespace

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

    // Day files take a direct path from bytes to events where they look as
    // the app and its peers write them; every file, on that path or not, must
    // decode exactly as the general decoder of the parsed document has it.
    void directReaderAgreesWithGeneralDecoder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("direct"); // expected to take the direct path
        const QByteArray head = R"({"date":"2025-03-14","events":[)";
        const QByteArray plain = eventJson("a", "2025-03-14T09:00:00Z");
        const auto withEvent = [&](const QByteArray& event) { return head + event + "]}"; };
        const auto replaced = [&](const char* from, const char* to) { return withEvent(QByteArray(plain).replace(from, to)); };

        QTest::newRow("as the app writes it") << CalendarCodec::encodeDayFile(richDay()) << true;
        QTest::newRow("compact") << withEvent(plain) << true;
        QTest::newRow("no events") << QByteArray(R"( { "events" : [ ] , "date" : "2025-03-14" } )") << true;
        QTest::newRow("events before date, line breaks") << "{\r\n\t\"events\": [" + plain + "],\n\"date\": \"d\"}" << true;
        QTest::newRow("optionals null") << withEvent(eventJson("a", "2025-03-14T09:00:00Z", R"(,"topic":null,"notes":null)")) << true;
        QTest::newRow("offset and short fraction") << withEvent(eventJson("a", "2025-03-14T11:00:00.5+02:00")) << true;
        QTest::newRow("escapes") << replaced(R"("title":"T")", "\"title\":\"a\\\"b\\\\c\\/d\\n\\u00e9\\u20AC\"") << true;
        QTest::newRow("raw UTF-8") << replaced(R"("title":"T")", "\"title\":\"caf\xc3\xa9 \xf0\x9f\x93\x85\"") << true;
        QTest::newRow("negative minutes") << replaced("\"duration_minutes\":0", "\"duration_minutes\":-15") << true;
        QTest::newRow("lists") << replaced(R"("tags":[])", R"("tags":[ "a" , "b" ])") << true;

        QTest::newRow("unknown event key") << withEvent(eventJson("a", "2025-03-14T09:00:00Z", R"(,"room":"B")")) << false;
        QTest::newRow("unknown file key") << QByteArray(R"({"date":"d","events":[],"tool":1})") << false;
        QTest::newRow("escaped key") << replaced(R"("title":)", R"("ti\u0074le":)") << false;
        QTest::newRow("escaped surrogate pair") << replaced(R"("title":"T")", R"("title":"\ud83d\udcc5")") << false;
        QTest::newRow("escaped NUL") << replaced(R"("title":"T")", R"("title":"a\u0000")") << false;
        QTest::newRow("duplicate key") << replaced(R"("title":"T")", R"("title":"T","title":"U")") << false;
        QTest::newRow("invalid UTF-8") << replaced(R"("title":"T")", "\"title\":\"\xff\"") << false;
        QTest::newRow("overlong UTF-8") << replaced(R"("title":"T")", "\"title\":\"\xc0\xaf\"") << false;
        QTest::newRow("control character") << replaced(R"("title":"T")", "\"title\":\"a\x01\"") << false;
        QTest::newRow("unknown escape") << replaced(R"("title":"T")", R"("title":"\q")") << false;
        QTest::newRow("minutes with fraction") << replaced("\"duration_minutes\":0", "\"duration_minutes\":1.0") << false;
        QTest::newRow("minutes with exponent") << replaced("\"duration_minutes\":0", "\"duration_minutes\":1e2") << false;
        QTest::newRow("minutes past 15 digits") << replaced("\"duration_minutes\":0", "\"duration_minutes\":1234567890123456") << false;
        // Summed digit by digit, this run overflows a 64-bit integer long before its end.
        QTest::newRow("minutes far past 64 bits")
            << replaced("\"duration_minutes\":0", "\"duration_minutes\":" + QByteArray("1577777777777777777").repeated(10)) << false;
        QTest::newRow("minutes as text") << replaced("\"duration_minutes\":0", "\"duration_minutes\":\"5\"") << false;
        QTest::newRow("title null") << replaced(R"("title":"T")", R"("title":null)") << false;
        QTest::newRow("tags null") << replaced(R"("tags":[])", R"("tags":null)") << false;
        QTest::newRow("missing status") << replaced(R"("status":"proposed",)", "") << false;
        QTest::newRow("capital status") << replaced("\"proposed\"", "\"Proposed\"") << false;
        QTest::newRow("impossible date") << withEvent(eventJson("a", "2025-02-30T09:00:00Z")) << false;
        QTest::newRow("escaped date") << withEvent(eventJson("a", R"(2025-03-14T09:00:00\u005a)")) << false;
        QTest::newRow("empty event") << withEvent("{}") << false;
        QTest::newRow("event not an object") << withEvent("[]") << false;
        QTest::newRow("text after the object") << withEvent(plain) + "x" << false;
        QTest::newRow("cut short") << withEvent(plain).chopped(2) << false;
        QTest::newRow("not JSON") << QByteArray("date: today") << false;
    }
    void directReaderAgreesWithGeneralDecoder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, direct);
        QCOMPARE(CalendarDayFileReader::read(bytes).has_value(), direct);
        const auto general = generalDecode(bytes);
        const auto decoded = CalendarCodec::decodeDayFile(bytes);
        QCOMPARE(decoded.ok(), general.ok());
        if (!general) {
            QCOMPARE(decoded.error().description, general.error().description);
            return;
        }
        QCOMPARE(decoded.value().date, general.value().date);
        QCOMPARE(decoded.value().events, general.value().events);
        QCOMPARE(decoded.value().unknownKeys, general.value().unknownKeys);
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
