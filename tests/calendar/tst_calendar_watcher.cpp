// The events-folder watcher: one report per burst, and a folder made later.
#include "calendar/CalendarFileWatcher.h"
#include "calendar/CalendarStorageService.h"
#include "support/TestEnvironment.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

using namespace velmo;

namespace {
void touch(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestCalendarWatcher : public QObject {
    Q_OBJECT
private slots:
    void burstGivesOneReport()
    {
        QTemporaryDir dir;
        CalendarStorageService::ensureEventsDirectory(dir.path());
        CalendarFileWatcher watcher;
        watcher.start(dir.path());
        QVERIFY(watcher.isWatching());
        QSignalSpy changed(&watcher, &CalendarFileWatcher::calendarDidChange);
        const QString events = CalendarStorageService::eventsFolder(dir.path());
        touch(events + "/2025-03-14.json", "{}");
        QTest::qWait(300);
        touch(events + "/2025-03-14.json", "{ }");
        QVERIFY(changed.wait(3000));
        QTest::qWait(1200);
        QCOMPARE(changed.size(), 1);
    }

    void missingFolderIsPickedUp()
    {
        QTemporaryDir dir;
        CalendarFileWatcher watcher;
        watcher.start(dir.path());
        QCOMPARE(watcher.watchedFolder(), QDir::cleanPath(dir.path()));
        QSignalSpy changed(&watcher, &CalendarFileWatcher::calendarDidChange);
        QDir().mkpath(dir.path() + "/unrelated");
        touch(dir.path() + "/unrelated/a.txt", "x");
        QTest::qWait(1500);
        QCOMPARE(changed.size(), 0);
        CalendarStorageService::ensureEventsDirectory(dir.path());
        touch(CalendarStorageService::eventsFolder(dir.path()) + "/2025-03-14.json", "{}");
        QVERIFY(changed.wait(3000));
        QTRY_COMPARE(watcher.watchedFolder(), QDir::cleanPath(CalendarStorageService::eventsFolder(dir.path())));
        changed.clear();
        touch(CalendarStorageService::eventsFolder(dir.path()) + "/2025-03-15.json", "{}");
        QVERIFY(changed.wait(3000));
    }
};

VELMO_TEST_MAIN(TestCalendarWatcher)
#include "tst_calendar_watcher.moc"
