// The text helpers the views and services share: relative dates, ISO 8601
// dates read strictly and written in UTC, and counted nouns.
#include "core/Iso8601.h"
#include "core/Plural.h"
#include "core/RelativeDate.h"
#include "support/TestEnvironment.h"

#include <QTimeZone>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::RelativeDateStyle)
Q_DECLARE_METATYPE(velmo::IsoFraction)

namespace {

const QDateTime kNow(QDate(2024, 5, 15), QTime(12, 0), Qt::UTC);

QDateTime at(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0,
    const QTimeZone& zone = QTimeZone::utc())
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), zone);
}

} // namespace

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    void relativeDate_data()
    {
        QTest::addColumn<qint64>("msecsAgo"); // negative: ahead of now
        QTest::addColumn<QString>("abbreviated");
        QTest::addColumn<QString>("named");
        constexpr qint64 s = 1000, min = 60 * s, h = 60 * min, d = 24 * h;
        QTest::newRow("now") << 0LL << "just now" << "just now";
        QTest::newRow("59.999 s") << 60 * s - 1 << "just now" << "just now";
        QTest::newRow("60 s") << 60 * s << "1m ago" << "1 minute ago";
        QTest::newRow("5 min 59 s") << 5 * min + 59 * s << "5m ago" << "5 minutes ago";
        QTest::newRow("59 min 59 s") << h - s << "59m ago" << "59 minutes ago";
        QTest::newRow("60 min") << h << "1h ago" << "1 hour ago";
        QTest::newRow("23 h 59 min") << d - min << "23h ago" << "23 hours ago";
        QTest::newRow("24 h") << d << "1d ago" << "yesterday";
        QTest::newRow("47 h") << 2 * d - h << "1d ago" << "yesterday";
        QTest::newRow("48 h") << 2 * d << "2d ago" << "2 days ago";
        QTest::newRow("6 d 23 h 59 min") << 7 * d - min << "6d ago" << "6 days ago";
        QTest::newRow("7 d: the date") << 7 * d << "May 8" << "May 8";
        QTest::newRow("last year: with the year") << 140 * d << "Dec 27, 2023" << "Dec 27, 2023";
        QTest::newRow("59 s ahead") << -59 * s << "just now" << "just now";
        QTest::newRow("60 s ahead") << -60 * s << "in 1m" << "in 1 minute";
        QTest::newRow("90 min ahead") << -90 * min << "in 1h" << "in 1 hour";
        QTest::newRow("24 h ahead") << -d << "in 1d" << "tomorrow";
        QTest::newRow("3 d ahead") << -3 * d << "in 3d" << "in 3 days";
        QTest::newRow("7 d ahead: the date") << -7 * d << "May 22" << "May 22";
    }
    void relativeDate()
    {
        QFETCH(qint64, msecsAgo);
        QFETCH(QString, abbreviated);
        QFETCH(QString, named);
        const QDateTime date = kNow.addMSecs(-msecsAgo);
        QCOMPARE(relativeDateText(date, kNow, RelativeDateStyle::abbreviated), abbreviated);
        QCOMPARE(relativeDateText(date, kNow, RelativeDateStyle::named), named);
    }

    void relativeDateAcrossZones_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QTimeZone plusTwo(2 * 3600);
        const QTimeZone minusFive(-5 * 3600);
        // The same instant written in another zone is the same distance away.
        QTest::newRow("date in another zone") << at(2024, 5, 15, 14, 0, 0, 0, plusTwo) << at(2024, 5, 15, 13, 0)
                                              << "1h ago";
        QTest::newRow("now in another zone") << at(2024, 5, 15, 11, 0) << at(2024, 5, 15, 7, 0, 0, 0, minusFive)
                                             << "1h ago";
        // A week away, the day is the one on now's calendar, not UTC's.
        QTest::newRow("day after midnight in now's zone")
            << at(2024, 5, 7, 22, 0) << at(2024, 5, 15, 0, 30, 0, 0, plusTwo) << "May 8";
        QTest::newRow("day before midnight in now's zone")
            << at(2024, 5, 8, 2, 0) << at(2024, 5, 15, 12, 0, 0, 0, minusFive) << "May 7";
        QTest::newRow("year of now's calendar")
            << at(2023, 12, 20, 12, 0) << at(2024, 1, 1, 0, 30, 0, 0, plusTwo) << "Dec 20, 2023";
        QTest::newRow("new year already in now's zone")
            << at(2024, 1, 1, 0, 30) << at(2024, 1, 8, 12, 0, 0, 0, minusFive) << "Dec 31, 2023";
    }
    void relativeDateAcrossZones()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(relativeDateText(date, now, RelativeDateStyle::abbreviated), text);
    }

    void relativeDateOfInvalidMoments()
    {
        QCOMPARE(relativeDateText(QDateTime(), kNow, RelativeDateStyle::named), QString());
        QCOMPARE(relativeDateText(kNow, QDateTime(), RelativeDateStyle::abbreviated), QString());
    }

    void readIsoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<velmo::IsoFraction>("fraction");
        QTest::addColumn<QDateTime>("instant"); // invalid: refused
        const auto allowed = IsoFraction::allowed;
        const auto refused = IsoFraction::refused;
        const QDateTime none;
        QTest::newRow("Z") << "2024-05-01T12:00:00Z" << refused << at(2024, 5, 1, 12, 0);
        QTest::newRow("Z, fractions allowed but absent") << "2024-05-01T12:00:00Z" << allowed << at(2024, 5, 1, 12, 0);
        QTest::newRow("positive offset") << "2024-05-01T12:00:00+02:00" << refused << at(2024, 5, 1, 10, 0);
        QTest::newRow("negative half-hour offset") << "2024-05-01T01:30:00-05:30" << refused << at(2024, 5, 1, 7, 0);
        QTest::newRow("offset crosses midnight") << "2024-05-01T23:30:00-01:00" << refused << at(2024, 5, 2, 0, 30);
        QTest::newRow("offset -00:00") << "2024-05-01T12:00:00-00:00" << refused << at(2024, 5, 1, 12, 0);
        QTest::newRow("largest offset") << "2024-05-01T12:00:00+23:59" << refused << at(2024, 4, 30, 12, 1);
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << refused << at(2024, 2, 29, 0, 0);
        QTest::newRow("last second of a day") << "2024-12-31T23:59:59Z" << refused << at(2024, 12, 31, 23, 59, 59);
        QTest::newRow("milliseconds") << "2024-05-01T12:00:00.123Z" << allowed << at(2024, 5, 1, 12, 0, 0, 123);
        QTest::newRow("one fraction digit") << "2024-05-01T12:00:00.5Z" << allowed << at(2024, 5, 1, 12, 0, 0, 500);
        QTest::newRow("digits past ms cut off")
            << "2024-05-01T12:00:00.999999Z" << allowed << at(2024, 5, 1, 12, 0, 0, 999);
        QTest::newRow("fraction and offset")
            << "2024-05-01T12:00:00.250+01:00" << allowed << at(2024, 5, 1, 11, 0, 0, 250);
        QTest::newRow("fraction refused") << "2024-05-01T12:00:00.000Z" << refused << none;
        QTest::newRow("empty fraction") << "2024-05-01T12:00:00.Z" << allowed << none;
        QTest::newRow("no zone") << "2024-05-01T12:00:00" << allowed << none;
        QTest::newRow("no zone with fraction") << "2024-05-01T12:00:00.000" << allowed << none;
        QTest::newRow("date only") << "2024-05-01" << allowed << none;
        QTest::newRow("date with zone") << "2024-05-01Z" << allowed << none;
        QTest::newRow("no seconds") << "2024-05-01T12:00Z" << allowed << none;
        QTest::newRow("February 30") << "2024-02-30T12:00:00Z" << allowed << none;
        QTest::newRow("February 29 of a common year") << "2023-02-29T12:00:00Z" << allowed << none;
        QTest::newRow("month 13") << "2024-13-01T12:00:00Z" << allowed << none;
        QTest::newRow("year 0") << "0000-01-01T00:00:00Z" << allowed << none;
        QTest::newRow("leap second") << "2016-12-31T23:59:60Z" << allowed << none;
        QTest::newRow("hour 24") << "2024-05-01T24:00:00Z" << allowed << none;
        QTest::newRow("minute 60") << "2024-05-01T12:60:00Z" << allowed << none;
        QTest::newRow("offset hour 24") << "2024-05-01T12:00:00+24:00" << allowed << none;
        QTest::newRow("offset minute 60") << "2024-05-01T12:00:00+02:60" << allowed << none;
        QTest::newRow("offset without colon") << "2024-05-01T12:00:00+0200" << allowed << none;
        QTest::newRow("offset hours only") << "2024-05-01T12:00:00+02" << allowed << none;
        QTest::newRow("blank for T") << "2024-05-01 12:00:00Z" << allowed << none;
        QTest::newRow("lower-case t and z") << "2024-05-01t12:00:00z" << allowed << none;
        QTest::newRow("leading blank") << " 2024-05-01T12:00:00Z" << allowed << none;
        QTest::newRow("trailing line break") << "2024-05-01T12:00:00Z\n" << allowed << none;
        QTest::newRow("two-digit year") << "24-05-01T12:00:00Z" << allowed << none;
        QTest::newRow("single-digit month") << "2024-5-01T12:00:00Z" << allowed << none;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٢٠٢٤-05-01T12:00:00Z") << allowed << none;
        QTest::newRow("empty") << "" << allowed << none;
    }
    void readIsoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(velmo::IsoFraction, fraction);
        QFETCH(QDateTime, instant);
        const std::optional<QDateTime> read = velmo::readIsoDateTime(text, fraction);
        QCOMPARE(read.has_value(), instant.isValid());
        if (!read)
            return;
        QCOMPARE(read->timeSpec(), Qt::UTC);
        QCOMPARE(*read, instant);
        QCOMPARE(read->time().msec(), instant.time().msec());
    }

    void writeIsoDateTime_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("withMilliseconds");
        QTest::addColumn<QString>("wholeSeconds");
        QTest::newRow("UTC") << at(2024, 5, 1, 12, 0) << "2024-05-01T12:00:00.000Z" << "2024-05-01T12:00:00Z";
        QTest::newRow("milliseconds kept") << at(2024, 5, 1, 12, 0, 5, 7) << "2024-05-01T12:00:05.007Z"
                                           << "2024-05-01T12:00:05Z";
        QTest::newRow("fraction cut off, not rounded")
            << at(2024, 12, 31, 23, 59, 59, 999) << "2024-12-31T23:59:59.999Z" << "2024-12-31T23:59:59Z";
        QTest::newRow("offset written as UTC") << at(2024, 5, 1, 1, 30, 0, 0, QTimeZone(2 * 3600))
                                               << "2024-04-30T23:30:00.000Z" << "2024-04-30T23:30:00Z";
        QTest::newRow("leap day") << at(2024, 2, 29, 6, 7, 8, 9) << "2024-02-29T06:07:08.009Z" << "2024-02-29T06:07:08Z";
        QTest::newRow("last millisecond before the epoch")
            << at(1969, 12, 31, 23, 59, 59, 999) << "1969-12-31T23:59:59.999Z" << "1969-12-31T23:59:59Z";
        QTest::newRow("first year") << at(1, 1, 1, 0, 0) << "0001-01-01T00:00:00.000Z" << "0001-01-01T00:00:00Z";
        QTest::newRow("last four-digit year") << at(9999, 12, 31, 23, 59, 59, 999) << "9999-12-31T23:59:59.999Z"
                                              << "9999-12-31T23:59:59Z";
        QTest::newRow("invalid") << QDateTime() << "" << "";
    }

    // Years past four digits are left to Qt's formatter, also when appended.
    void appendsYearsPastFourDigits_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("wholeSeconds");
        QTest::newRow("five-digit year") << at(10000, 1, 2, 3, 4, 5, 6) << "10000-01-02T03:04:05Z";
        QTest::newRow("year before 1 BC") << at(-2, 12, 31, 23, 59, 59) << "-0002-12-31T23:59:59Z";
    }
    void appendsYearsPastFourDigits()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, wholeSeconds);
        QCOMPARE(isoDateTimeTextWholeSeconds(date), wholeSeconds);
        QByteArray appended("written: ");
        appendIsoDateTimeTextWholeSeconds(appended, date);
        QCOMPARE(appended, "written: " + wholeSeconds.toUtf8());
    }

    // Dates are written and stored dates read from the day count by hand:
    // across centuries, leap years and both sides of the epoch they agree
    // with Qt's calendar.
    void writtenDatesAgreeWithQtsCalendar()
    {
        const QDateTime first(QDate(1583, 1, 1), QTime(0, 0), Qt::UTC);
        for (qint64 step = 0; step < 60000; ++step) {
            const QDateTime date = first.addMSecs(step * (13 * 86400000LL + 3723457));
            const QString text = date.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
            QCOMPARE(isoDateTimeText(date), text);
            const std::optional<QDateTime> read = velmo::readStoredDateTime(text);
            QVERIFY(read);
            QCOMPARE(*read, date);
            QCOMPARE(read->timeSpec(), Qt::UTC);
        }
    }

    void writeIsoDateTime()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, withMilliseconds);
        QFETCH(QString, wholeSeconds);
        QCOMPARE(isoDateTimeText(date), withMilliseconds);
        QCOMPARE(isoDateTimeTextWholeSeconds(date), wholeSeconds);
        QByteArray appended("written: ");
        appendIsoDateTimeTextWholeSeconds(appended, date);
        QCOMPARE(appended, "written: " + wholeSeconds.toUtf8());
        if (date.isValid()) {
            QCOMPARE(velmo::readIsoDateTime(withMilliseconds, IsoFraction::allowed).value_or(QDateTime()), date);
            QCOMPARE(velmo::readIsoDateTime(wholeSeconds, IsoFraction::refused).value_or(QDateTime()),
                date.addMSecs(-date.time().msec()));
            // The store reads back what it wrote, to the millisecond.
            QCOMPARE(velmo::readStoredDateTime(withMilliseconds).value_or(QDateTime()), date);
            QCOMPARE(velmo::readStoredDateTime(QByteArrayView(withMilliseconds.toUtf8())).value_or(QDateTime()), date);
        }
    }

    // Anything but the store's own form is left to the general reader.
    void storedDateTimeRefusesOtherForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("whole seconds") << "2024-05-01T12:00:00Z";
        QTest::newRow("offset") << "2024-05-01T12:00:00.000+02";
        QTest::newRow("letter in a number") << "2024-05-0xT12:00:00.000Z";
        QTest::newRow("letter in the year") << "20a4-05-01T12:00:00.000Z";
        QTest::newRow("February 30") << "2024-02-30T12:00:00.000Z";
        QTest::newRow("24 o'clock") << "2024-05-01T24:00:00.000Z";
        QTest::newRow("a minute of 60") << "2024-05-01T12:60:00.000Z";
        QTest::newRow("a leap second") << "2024-05-01T23:59:60.000Z";
        QTest::newRow("February 29 of a common year") << "2023-02-29T12:00:00.000Z";
        QTest::newRow("February 29 of 1900") << "1900-02-29T12:00:00.000Z";
        QTest::newRow("April 31") << "2024-04-31T12:00:00.000Z";
        QTest::newRow("month 13") << "2024-13-01T12:00:00.000Z";
        QTest::newRow("month 0") << "2024-00-01T12:00:00.000Z";
        QTest::newRow("day 0") << "2024-05-00T12:00:00.000Z";
        QTest::newRow("year 0") << "0000-05-01T12:00:00.000Z";
        QTest::newRow("letter in the fraction") << "2024-05-01T12:00:00.0a0Z";
        QTest::newRow("space for T") << "2024-05-01 12:00:00.000Z";
        QTest::newRow("empty") << "";
    }
    void storedDateTimeRefusesOtherForms()
    {
        QFETCH(QString, text);
        QVERIFY(!velmo::readStoredDateTime(text));
        QVERIFY(!velmo::readStoredDateTime(QByteArrayView(text.toUtf8())));
    }

    void countedNoun_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("plural"); // empty: the singular with "s"
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1LL << "run" << "" << "1 run";
        QTest::newRow("two") << 2LL << "run" << "" << "2 runs";
        QTest::newRow("zero") << 0LL << "run" << "" << "0 runs";
        QTest::newRow("minus one") << -1LL << "run" << "" << "-1 runs";
        QTest::newRow("large, not grouped") << 1234567LL << "segment" << "" << "1234567 segments";
        QTest::newRow("irregular one") << 1LL << "entity" << "entities" << "1 entity";
        QTest::newRow("irregular three") << 3LL << "entity" << "entities" << "3 entities";
        QTest::newRow("irregular zero") << 0LL << "entity" << "entities" << "0 entities";
    }
    void countedNoun()
    {
        QFETCH(qint64, count);
        QFETCH(QString, singular);
        QFETCH(QString, plural);
        QFETCH(QString, text);
        QCOMPARE(velmo::countedNoun(count, singular, plural), text);
    }
};

VELMO_TEST_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
