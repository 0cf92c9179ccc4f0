// Day filing and wall-clock times in the zone named by TZ, checked against
// Python's zoneinfo.
#include "CalendarFixture.h"
#include "calendar/CalendarStorageService.h"
#include "calendar/CalendarWallClock.h"
#include "support/TestEnvironment.h"
#include <QProcess>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

namespace {
// Asks Python for the UTC text of a local wall-clock time in the TZ zone; a
// time in a gap moves to the next minute that exists.
QString oracleUtc(const QString& localText)
{
    const QString script = QStringLiteral(R"(
import os, sys, datetime, zoneinfo
zone = zoneinfo.ZoneInfo(os.environ["TZ"])
t = datetime.datetime.fromisoformat(sys.argv[1])
while True:
    aware = t.replace(tzinfo=zone)
    back = aware.astimezone(datetime.timezone.utc).astimezone(zone)
    if back.replace(tzinfo=None) == t:
        break
    t += datetime.timedelta(minutes=1)
print(aware.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z"))
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, localText});
    python.waitForFinished(10000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}
// Asks Python for the first instant of each of `days` days from `first` in
// the TZ zone, in msecs since the epoch: midnight, the earlier one where
// clocks go back across it, else the first minute that exists.
QList<qint64> oracleDayStarts(const QDate& first, int days)
{
    const QString script = QStringLiteral(R"(
import os, sys, datetime, zoneinfo
zone = zoneinfo.ZoneInfo(os.environ["TZ"])
day = datetime.date.fromisoformat(sys.argv[1])
for i in range(int(sys.argv[2])):
    t = datetime.datetime.combine(day + datetime.timedelta(days=i), datetime.time(0, 0))
    while True:
        aware = t.replace(tzinfo=zone, fold=0)
        back = aware.astimezone(datetime.timezone.utc).astimezone(zone)
        if back.replace(tzinfo=None) == t:
            break
        t += datetime.timedelta(minutes=1)
    print(int(aware.timestamp()) * 1000)
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, first.toString(Qt::ISODate), QString::number(days)});
    python.waitForFinished(10000);
    QList<qint64> starts;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            starts.append(line.toLongLong());
    return starts;
}
} // namespace

class TestCalendarZones : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(!qEnvironmentVariableIsEmpty("TZ")); }

    void lateEveningStaysOnItsDay()
    {
        QTemporaryDir dir;
        const auto start = QDateTime(QDate(2025, 3, 14), QTime(23, 30));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("late", start), dir.path()));
        const QByteArray bytes = readFile(CalendarStorageService::dayFilePath(QStringLiteral("2025-03-14"), dir.path()));
        const QString expected = oracleUtc(QStringLiteral("2025-03-14T23:30:00"));
        QVERIFY(!expected.isEmpty());
        QVERIFY2(bytes.contains(("\"start\": \"" + expected + "\"").toUtf8()), bytes.constData());
    }

    void gapsTakeTheNextTime_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::newRow("Lisbon gap") << QDate(2025, 3, 30) << QTime(1, 30);
        QTest::newRow("New York gap") << QDate(2025, 3, 9) << QTime(2, 30);
        QTest::newRow("ordinary") << QDate(2025, 6, 1) << QTime(9, 15);
    }
    void gapsTakeTheNextTime()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        const auto placed = wallClockTime(day, time);
        QVERIFY(placed.isValid());
        QCOMPARE(isoDateTimeTextForTest(placed), oracleUtc(QDateTime(day, time, Qt::UTC).toString(Qt::ISODate).chopped(1)));
    }

    // Spring and autumn of 2025, across the changes of every zone tested
    // (Havana's at midnight), and an ordinary stretch.
    void dayStartsAreEachDaysFirstInstant_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::newRow("spring") << QDate(2025, 3, 1);
        QTest::newRow("autumn") << QDate(2025, 10, 20);
        QTest::newRow("summer") << QDate(2025, 6, 30);
    }
    void dayStartsAreEachDaysFirstInstant()
    {
        QFETCH(QDate, first);
        constexpr int days = 45;
        const QList<qint64> expected = oracleDayStarts(first, days + 1);
        QCOMPARE(expected.size(), days + 1);
        const QList<qint64> starts = localDayStarts(first, days);
        for (int i = 0; i <= days; ++i)
            QVERIFY2(starts[i] == expected[i], qPrintable(first.addDays(i).toString(Qt::ISODate)));
    }

private:
    static QString isoDateTimeTextForTest(const QDateTime& date)
    {
        return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    }
};

VELMO_TEST_MAIN(TestCalendarZones)
#include "tst_calendar_zones.moc"
