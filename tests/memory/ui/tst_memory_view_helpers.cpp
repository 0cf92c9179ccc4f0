#include "memory/store/PaletteAssignment.h"
#include "ui/controls/FlowArrangement.h"
#include "memory/ui/MemoryDateText.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryListedRows.h"
#include "memory/ui/MemoryTimeTexts.h"
#include "memory/ui/MemoryTypeColor.h"
#include "memory/ui/MemoryValueText.h"
#include "support/TestEnvironment.h"
#include "ui/theme/StylePalette.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <QtTest>

using namespace velmo;

namespace {

// The time zone and default locale of one test row, put back as it ends,
// also when a comparison fails.
class ZoneAndLocale {
public:
    ZoneAndLocale(const QByteArray& zone, const QString& locale) : m_zoneBefore(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        QLocale::setDefault(QLocale(locale));
    }
    ~ZoneAndLocale()
    {
        QLocale::setDefault(m_localeBefore);
        m_zoneBefore.isNull() ? qunsetenv("TZ") : qputenv("TZ", m_zoneBefore);
    }

private:
    const QByteArray m_zoneBefore;
    const QLocale m_localeBefore;
};

} // namespace

class MemoryViewHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void valueText_data()
    {
        QTest::addColumn<AnyCodable>("value");
        QTest::addColumn<QString>("text");
        using Array = AnyCodable::Array;
        using Object = AnyCodable::Object;
        QTest::newRow("null") << AnyCodable() << "null";
        QTest::newRow("text null") << AnyCodable("null") << "null";
        QTest::newRow("bare text") << AnyCodable("a/b \"c\"") << "a/b \"c\"";
        QTest::newRow("text in list") << AnyCodable(Array{AnyCodable("a/b")}) << "[\n  \"a\\/b\"\n]";
        QTest::newRow("empty list") << AnyCodable(Array{}) << "[]";
        QTest::newRow("empty map") << AnyCodable(Object{}) << "{}";
        QTest::newRow("null item") << AnyCodable(Array{AnyCodable(), AnyCodable(qint64(1))}) << "[\n  null,\n  1\n]";
        QTest::newRow("nested") << AnyCodable(Object{{"a", AnyCodable(Array{AnyCodable(true)})}, {"b", AnyCodable(2.5)}})
                                << "{\n  \"a\" : [\n    true\n  ],\n  \"b\" : 2.5\n}";
        QTest::newRow("2.0") << AnyCodable(2.0) << "2.0";
        QTest::newRow("0.5") << AnyCodable(0.5) << "0.5";
        QTest::newRow("1e-05") << AnyCodable(0.00001) << "1e-05";
        QTest::newRow("negative integer") << AnyCodable(qint64(-42)) << "-42";
        QTest::newRow("bool") << AnyCodable(false) << "false";
        QTest::newRow("html stays literal") << AnyCodable("<b>x</b>") << "<b>x</b>";
    }
    void valueText()
    {
        QFETCH(AnyCodable, value);
        QFETCH(QString, text);
        QCOMPARE(formatAttributeValue(value), text);
    }

    // Every date the memory views show reads in one of two forms, each made
    // by one helper: detail rows and attribute values (alone or inside a list
    // that JSON cannot hold) in the numeric form, list and audit rows in the
    // abbreviated one.
    void dateTexts_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time"); // UTC
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("abbreviated");
        QTest::newRow("US English") << QByteArray("UTC") << "en_US" << "2025-05-14T15:07:00Z"
                                    << "5/14/2025, 3:07 PM" << "May 14, 2025 3:07 PM";
        QTest::newRow("morning, in local time") << QByteArray("America/New_York") << "en_US" << "2025-01-02T14:05:00Z"
                                                << "1/2/2025, 9:05 AM" << "Jan 2, 2025 9:05 AM";
        QTest::newRow("German, summer time") << QByteArray("Europe/Berlin") << "de_DE" << "2025-05-14T15:07:00Z"
                                             << "14.05.2025, 17:07" << "14. Mai 2025 17:07";
        QTest::newRow("British English") << QByteArray("Europe/London") << "en_GB" << "2025-12-31T23:59:00Z"
                                         << "31/12/2025, 23:59" << "31 Dec 2025 23:59";
        // A system without a language: no seconds either.
        QTest::newRow("C locale") << QByteArray("UTC") << "C" << "2025-05-14T15:07:00Z"
                                  << "14 May 2025, 15:07" << "14 May 2025 15:07";
    }
    void dateTexts()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QString, time);
        QFETCH(QString, numeric);
        QFETCH(QString, abbreviated);
        const ZoneAndLocale scope(zone, locale);
        const QDateTime at = QDateTime::fromString(time, Qt::ISODate);
        const QString shortText = shortDateTimeText(at);
        const QString abbreviatedText = abbreviatedDateTimeText(at);
        const QString valueText = formatAttributeValue(AnyCodable(at));
        const QString listText = formatAttributeValue(AnyCodable(AnyCodable::Array{AnyCodable(at)}));
        QCOMPARE(shortText, numeric);
        QCOMPARE(valueText, numeric);
        QCOMPARE(listText, QStringLiteral("[\"%1\"]").arg(numeric));
        QCOMPARE(abbreviatedText, abbreviated);
    }

    // A list JSON cannot hold is described item by item: each date and text
    // stays one quoted item, whatever commas it holds.
    void describedListKeepsEachItemWhole()
    {
        const ZoneAndLocale scope("UTC", QStringLiteral("en_US"));
        const AnyCodable first(QDateTime::fromString(QStringLiteral("2025-05-14T15:07:00Z"), Qt::ISODate));
        const AnyCodable second(QDateTime::fromString(QStringLiteral("2025-05-15T16:00:00Z"), Qt::ISODate));
        QCOMPARE(formatAttributeValue(AnyCodable(AnyCodable::Array{first, second})),
                 QStringLiteral("[\"5/14/2025, 3:07 PM\", \"5/15/2025, 4:00 PM\"]"));
        QCOMPARE(formatAttributeValue(AnyCodable(AnyCodable::Array{AnyCodable("red, green"), first, AnyCodable(qint64(2))})),
                 QStringLiteral("[\"red, green\", \"5/14/2025, 3:07 PM\", 2]"));
        QCOMPARE(formatAttributeValue(AnyCodable(AnyCodable::Object{{"at", first}, {"tags", AnyCodable(AnyCodable::Array{second})}})),
                 QStringLiteral("[\"at\": \"5/14/2025, 3:07 PM\", \"tags\": [\"5/15/2025, 4:00 PM\"]]"));
    }

    void nonFiniteInsideListFallsBackToDescription()
    {
        const auto text = formatAttributeValue(AnyCodable(AnyCodable::Array{AnyCodable(qInf())}));
        QCOMPARE(text, QStringLiteral("[inf]"));
    }

    void typeSlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot");
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("abc") << "abc" << 3;
        QTest::newRow("agent") << "agent" << 8;
        QTest::newRow("document") << "document" << 8;
        QTest::newRow("routine") << "routine" << 11;
        QTest::newRow("decision_record") << "decision_record" << 5;
        QTest::newRow("meeting_transcript") << "meeting_transcript" << 3;
    }
    void typeSlot()
    {
        QFETCH(QString, name);
        QFETCH(int, slot);
        QCOMPARE(memoryTypeSlot(name), slot);
        QCOMPARE(memoryTypeColor(name, LayoutStyle::matrix), stylePalette(LayoutStyle::matrix).graphPalette[slot]);
    }

    void assignedSlotWins()
    {
        const QHash<QString, int> assignments{{QStringLiteral("agent"), 14}};
        QCOMPARE(memoryTypeSlot(QStringLiteral("agent"), assignments), 2);
        QCOMPARE(memoryTypeSlot(QStringLiteral("routine"), assignments), 11);
        QCOMPARE(memoryTypeColor(QStringLiteral("agent"), LayoutStyle::deepOcean, assignments),
                 stylePalette(LayoutStyle::deepOcean).graphPalette[2]);
    }

    void flowLayout_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<QPointF>>("origins");
        QTest::addColumn<qreal>("height");
        QTest::newRow("no children") << QList<QSizeF>{} << 100.0 << QList<QPointF>{} << 0.0;
        QTest::newRow("open width: a row each")
            << QList<QSizeF>{{10, 5}, {10, 5}} << 0.0 << QList<QPointF>{{0, 0}, {0, 9}} << 14.0;
        QTest::newRow("exact fit stays") << QList<QSizeF>{{40, 10}, {56, 10}} << 100.0
                                         << QList<QPointF>{{0, 0}, {44, 0}} << 10.0;
        QTest::newRow("too wide overflows alone") << QList<QSizeF>{{150, 10}, {10, 10}} << 100.0
                                                  << QList<QPointF>{{0, 0}, {0, 14}} << 24.0;
        QTest::newRow("rows of 10, 20, 10") << QList<QSizeF>{{40, 10}, {40, 20}, {40, 10}} << 100.0
                                            << QList<QPointF>{{0, 0}, {44, 0}, {0, 24}} << 34.0;
    }
    void flowLayout()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(qreal, width);
        QFETCH(QList<QPointF>, origins);
        QFETCH(qreal, height);
        const auto arrangement = arrangeFlow(sizes, width, 4);
        QCOMPARE(arrangement.positions.size(), sizes.size());
        QCOMPARE(arrangement.positions, origins);
        QCOMPARE(arrangement.size.height(), height);
    }

    // A list's rows from the last read are taken again when unchanged, found
    // where they stood or wherever they moved; only the others are built,
    // and an unchanged list hands on the last read's lists themselves.
    void listedRowsBuildOnlyChangedRows_data()
    {
        QTest::addColumn<QString>("last"); // "id:version", in list order
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("shown"); // "*": built afresh
        QTest::addColumn<bool>("shared");
        QTest::newRow("unchanged") << "a:1 b:1 c:1" << "a:1 b:1 c:1" << "a b c" << true;
        QTest::newRow("first read") << "" << "a:1 b:1" << "a* b*" << false;
        QTest::newRow("new row on top") << "a:1 b:1" << "n:1 a:1 b:1" << "n* a b" << false;
        QTest::newRow("changed row") << "a:1 b:1 c:1" << "a:1 b:2 c:1" << "a b* c" << false;
        QTest::newRow("updated row moved on top") << "a:1 b:1 c:1" << "c:2 a:1 b:1" << "c* a b" << false;
        QTest::newRow("rows reordered") << "a:1 b:1 c:1" << "c:1 b:1 a:1" << "c b a" << false;
        QTest::newRow("last rows dropped") << "a:1 b:1 c:1" << "a:1 b:1" << "a b" << false;
        QTest::newRow("a middle row dropped") << "a:1 b:1 c:1" << "a:1 c:1" << "a c" << false;
        QTest::newRow("all dropped") << "a:1 b:1" << "" << "" << false;
    }
    void listedRowsBuildOnlyChangedRows()
    {
        QFETCH(QString, last);
        QFETCH(QString, read);
        QFETCH(QString, shown);
        QFETCH(bool, shared);
        using Listed = MemoryListedRows<int>;
        const auto entries = [](const QString& spec) {
            QList<std::pair<QByteArray, int>> list;
            for (const QString& word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                list.append({word.section(QLatin1Char(':'), 0, 0).toUtf8(), word.section(QLatin1Char(':'), 1).toInt()});
            return list;
        };
        Listed::State lastState;
        for (const auto& [id, version] : entries(last)) {
            lastState.ids.append(id);
            lastState.known.append(version);
            lastState.rows.append({QString::fromUtf8(id), {QString()}});
        }
        // Rows built afresh are listed at once, or given a place filled after the read.
        for (const bool later : {false, true}) {
            Listed listed(lastState);
            QList<std::pair<qsizetype, RecordRow>> unfilled;
            QList<int> versions;
            for (const auto& [id, version] : entries(read)) {
                versions.append(version);
                if (listed.relist(QUtf8StringView(id), [&](int known) { return known == version; }))
                    continue;
                const RecordRow row{QString::fromUtf8(id), {QStringLiteral("*")}};
                if (later)
                    unfilled.append({listed.listLater(id), row});
                else
                    listed.list(id, version, row);
            }
            for (const auto& [place, row] : unfilled)
                listed.fill(place, versions[place], row);
            const Listed::State next = listed.result();
            QStringList words, ids;
            for (const RecordRow& row : next.rows)
                words.append(row.key + row.values.value(0).toString());
            for (const QByteArray& id : next.ids)
                ids.append(QString::fromUtf8(id));
            QCOMPARE(words.join(QLatin1Char(' ')), shown);
            QCOMPARE(ids.join(QLatin1Char(' ')), QString(shown).remove(QLatin1Char('*')));
            QCOMPARE(next.known, versions);
            QCOMPARE(next.rows.constData() == lastState.rows.constData() && !next.rows.isEmpty(), shared);
        }
    }

    // A list's time texts are made once per minute (or second), and each is
    // the text made for its own time: also where a minute or a second of UTC
    // is not one in local time.
    void timeTextsAreEachTimesOwn_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("times"); // UTC, newest first as a list reads them
        QTest::newRow("a burst, by minute") << QByteArray("UTC") << "en_US"
            << "2025-05-14T15:07:59.900Z 2025-05-14T15:07:00.000Z 2025-05-14T15:06:59.999Z 2025-05-14T14:07:30.000Z";
        QTest::newRow("a burst, by second") << QByteArray("UTC") << "C"
            << "2025-05-14T15:07:59.900Z 2025-05-14T15:07:59.000Z 2025-05-14T15:07:58.999Z";
        QTest::newRow("half-hour zone") << QByteArray("Asia/Kolkata") << "en_US"
            << "2025-05-14T18:29:59.000Z 2025-05-14T18:29:01.000Z 2025-05-14T18:28:59.000Z";
        QTest::newRow("summer time ends") << QByteArray("America/New_York") << "en_US"
            << "2024-11-03T06:00:30.000Z 2024-11-03T05:59:59.000Z 2024-11-03T05:59:30.000Z 2024-11-03T05:00:30.000Z";
        QTest::newRow("summer time starts") << QByteArray("Europe/Berlin") << "de_DE"
            << "2024-03-31T01:00:10.000Z 2024-03-31T00:59:50.000Z";
        QTest::newRow("an offset of seconds") << QByteArray("Europe/Amsterdam") << "en_US"
            << "1930-01-01T12:00:50.000Z 1930-01-01T12:00:30.000Z 1930-01-01T12:00:10.000Z";
    }
    void timeTextsAreEachTimesOwn()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QString, times);
        const ZoneAndLocale scope(zone, locale);
        MemoryTimeTexts texts;
        for (const QString& text : times.split(QLatin1Char(' '))) {
            const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
            QCOMPARE(texts.text(time), abbreviatedDateTimeText(time));
        }
    }

    // Text from the store reaches the screen only through the shared
    // plain-text components, never through a bare Text, Label or TextEdit.
    void viewsUsePlainTextComponents()
    {
        const QRegularExpression bare(QStringLiteral(R"(^\s*(Text|Label|TextEdit|TextArea|TextField)\s*\{)"),
                                      QRegularExpression::MultilineOption);
        QDirIterator files(velmo::test::sourceDir() + QStringLiteral("/src/memory/ui/qml"), {QStringLiteral("*.qml")});
        int seen = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(!bare.match(text).hasMatch(), qPrintable(file.fileName()));
            ++seen;
        }
        QVERIFY(seen > 0);
    }
};

QTEST_GUILESS_MAIN(MemoryViewHelpersTest)
#include "tst_memory_view_helpers.moc"
