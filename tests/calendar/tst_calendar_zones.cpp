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

private:
    static QString isoDateTimeTextForTest(const QDateTime& date)
    {
        return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    }
};

VELMO_TEST_MAIN(TestCalendarZones)
#include "tst_calendar_zones.moc"
