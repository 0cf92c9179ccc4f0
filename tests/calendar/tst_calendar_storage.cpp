// The storage's writes: atomic, under the lock, never over an unreadable file.
#include "CalendarFixture.h"
#include "calendar/CalendarStorageService.h"
#include "support/TestEnvironment.h"
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::test;

class TestCalendarStorage : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString org() const { return m_dir.path(); }
    QString dayPath(const char* key) const { return CalendarStorageService::dayFilePath(QString::fromLatin1(key), org()); }

private slots:
    void init()
    {
        QDir(CalendarStorageService::calendarFolder(org())).removeRecursively();
        CalendarStorageService::setLockTimeoutForTesting(std::chrono::seconds(5));
    }

    void savesReplacesAndLoadsRanges()
    {
        QSignalSpy changed(&CalendarChangeNotifier::instance(), &CalendarChangeNotifier::calendarDidChange);
        const auto start = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
        auto first = makeEvent("a", start);
        QVERIFY(!CalendarStorageService::saveEvent(first, org()));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("b", start.addSecs(-3600)), org()));
        first.title = QStringLiteral("Renamed");
        QVERIFY(!CalendarStorageService::saveEvent(first, org()));
        QCOMPARE(changed.size(), 3);

        const auto day = CalendarStorageService::loadDayEvents(start, org());
        QCOMPARE(day.size(), 2);
        QCOMPARE(day.at(0).title, QStringLiteral("Renamed")); // replaced in place
        const auto range = CalendarStorageService::loadEvents(start, start, org());
        QCOMPARE(range.events.size(), 2);
        QCOMPARE(range.events.at(0).id, QStringLiteral("b")); // sorted by start
        QVERIFY(CalendarStorageService::loadEvents(start.addDays(1), start, org()).events.isEmpty());
        QVERIFY(QFileInfo::exists(CalendarStorageService::lockFilePath(org())));
    }

    void rangeSkipsOtherNamesAndListsUnreadable()
    {
        writeFile(dayPath("2025-03-14"), QByteArray(R"({"date":"2025-03-14","events":[)") + eventJson("a", "2025-03-14T09:00:00Z") + "]}");
        writeFile(dayPath("2025-03-14-copy"), QByteArray(R"({"date":"x","events":[)") + eventJson("c", "2025-03-14T10:00:00Z") + "]}");
        writeFile(dayPath("2025-03-15"), "{ not json");
        writeFile(CalendarStorageService::eventsFolder(org()) + "/2025-03-14.JSON", "{}");
        const auto load = CalendarStorageService::loadEvents(QDateTime(QDate(2025, 3, 14), QTime(0, 0)),
                                                             QDateTime(QDate(2025, 3, 15), QTime(0, 0)), org());
        QCOMPARE(load.events.size(), 2);
        QCOMPARE(load.unreadableFiles, QStringList{"2025-03-15.json"});
    }

    // Loaded ranges come in start order; events starting together keep the
    // order of their files and of the events within each file.
    void rangeLoadsInStartOrder_data()
    {
        // "id@HH:mm", in file order; every event starts on the first day, also
        // those in the second day's file, as another writer may leave them.
        QTest::addColumn<QStringList>("firstDay");
        QTest::addColumn<QStringList>("secondDay");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("in order") << QStringList{"a@09:00", "b@10:00"} << QStringList{"c@09:00"}
                                  << QStringList{"a", "c", "b"};
        QTest::newRow("reversed in a file") << QStringList{"a@11:00", "b@10:00", "c@09:00"} << QStringList{}
                                            << QStringList{"c", "b", "a"};
        QTest::newRow("ties keep file order") << QStringList{"a@10:00", "b@09:00", "c@10:00", "d@09:00"}
                                              << QStringList{"e@08:00"} << QStringList{"e", "b", "d", "a", "c"};
        QTest::newRow("a late writer's early event") << QStringList{"a@09:00"} << QStringList{"b@10:00", "c@00:00"}
                                                      << QStringList{"c", "a", "b"};
    }
    void rangeLoadsInStartOrder()
    {
        QFETCH(QStringList, firstDay);
        QFETCH(QStringList, secondDay);
        QFETCH(QStringList, expected);
        const QDate first(2025, 3, 14);
        const auto writeDay = [&](const QDate& day, const QStringList& events) {
            CalendarDayFile file{CalendarCodec::dayKey(day), {}, {}};
            for (const QString& event : events) {
                const QStringList parts = event.split(QLatin1Char('@'));
                file.events << makeEvent(parts[0], QDateTime(first, QTime::fromString(parts[1], QStringLiteral("HH:mm"))));
            }
            writeFile(CalendarStorageService::dayFilePath(file.date, org()), CalendarCodec::encodeDayFile(file));
        };
        writeDay(first, firstDay);
        writeDay(first.addDays(1), secondDay);
        const auto load = CalendarStorageService::loadEvents(QDateTime(first, QTime(0, 0)),
                                                             QDateTime(first.addDays(1), QTime(0, 0)), org());
        QStringList ids;
        for (const CalendarEvent& event : load.events)
            ids << event.id;
        QCOMPARE(ids, expected);
    }

    void neverWritesOverAnUnreadableDay_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("save") << 0;
        QTest::newRow("delete") << 1;
        QTest::newRow("confirm") << 2;
        QTest::newRow("move into it") << 3;
        QTest::newRow("move out of it") << 4;
    }
    void neverWritesOverAnUnreadableDay()
    {
        QFETCH(int, operation);
        const QByteArray broken = QByteArray(R"({"date":"2025-03-14","events":[)")
            + eventJson("a", "2025-03-14T09:00:00Z").replace("\"agent\"", "\"Agent\"") + "]}";
        writeFile(dayPath("2025-03-14"), broken);
        const auto onBroken = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
        const auto elsewhere = QDateTime(QDate(2025, 3, 16), QTime(10, 0));
        std::optional<CalendarStorageError> error;
        switch (operation) {
        case 0: error = CalendarStorageService::saveEvent(makeEvent("x", onBroken), org()); break;
        case 1: error = CalendarStorageService::deleteEvent("a", onBroken, org()); break;
        case 2: error = CalendarStorageService::confirmEvent("a", onBroken, org()); break;
        case 3: error = CalendarStorageService::saveEvent(makeEvent("x", onBroken), org(), elsewhere); break;
        case 4: error = CalendarStorageService::saveEvent(makeEvent("x", elsewhere), org(), onBroken); break;
        }
        QVERIFY(error);
        QCOMPARE(error->description(), QStringLiteral("2025-03-14.json cannot be read; fix or remove it"));
        QCOMPARE(readFile(dayPath("2025-03-14")), broken);
        QVERIFY(!QFileInfo::exists(dayPath("2025-03-16"))); // a refused move writes nothing
    }

    void movedEventLeavesItsOldDay()
    {
        const auto before = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("keep", before), org()));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("m", before), org()));
        const auto after = QDateTime(QDate(2025, 3, 17), QTime(9, 0));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("m", after), org(), before));
        const auto all = CalendarStorageService::loadEvents(before, after, org()).events;
        QCOMPARE(all.size(), 2);
        QCOMPARE(CalendarStorageService::loadDayEvents(before, org()).size(), 1);
        QCOMPARE(CalendarStorageService::loadDayEvents(after, org()).at(0).id, QStringLiteral("m"));
    }

    void deleteAndConfirm()
    {
        const auto start = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("a", start), org()));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("b", start), org()));
        const QByteArray before = readFile(dayPath("2025-03-14"));
        QVERIFY(!CalendarStorageService::deleteEvent("unknown", start, org()));
        QVERIFY(!CalendarStorageService::confirmEvent("unknown", start, org()));
        QCOMPARE(readFile(dayPath("2025-03-14")), before); // nothing written

        QVERIFY(!CalendarStorageService::confirmEvent("b", start, org()));
        QVERIFY(!CalendarStorageService::deleteEvent("a", start, org()));
        const auto day = CalendarStorageService::loadDayEvents(start, org());
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.at(0).status, CalendarEventStatus::confirmed);
        QVERIFY(day.at(0).updatedAt > day.at(0).createdAt);
    }

    void refusesEndBeforeStart()
    {
        auto event = makeEvent("a", QDateTime(QDate(2025, 3, 14), QTime(10, 0)));
        event.end = event.start.addSecs(-60);
        const auto error = CalendarStorageService::saveEvent(event, org());
        QVERIFY(error);
        QCOMPARE(error->kind, CalendarStorageErrorKind::endBeforeStart);
        QVERIFY(!QFileInfo::exists(dayPath("2025-03-14")));
    }

    void heldLockTimesOut()
    {
        const auto start = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("a", start), org()));
        const QByteArray before = readFile(dayPath("2025-03-14"));
        QProcess holder;
        holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), CalendarStorageService::lockFilePath(org()),
                                               QStringLiteral("-c"), QStringLiteral("echo held; sleep 5")});
        QVERIFY(holder.waitForReadyRead(5000));
        CalendarStorageService::setLockTimeoutForTesting(std::chrono::milliseconds(300));
        const auto error = CalendarStorageService::saveEvent(makeEvent("b", start), org());
        QVERIFY(error);
        QCOMPARE(error->kind, CalendarStorageErrorKind::locked);
        QCOMPARE(readFile(dayPath("2025-03-14")), before);
        holder.kill();
        holder.waitForFinished();
    }

    void filtersKeepTheRestOfTheMeta()
    {
        const QByteArray meta = R"({"timezone":"Europe/Lisbon","recurrences":[{"id":"r1","title":"S","rrule":"R",
            "start_time":"09:00","duration_minutes":15,"participants":[],"tags":[],"source":"user",
            "created_at":"2025-01-01T00:00:00Z"}],"filters":{"show_routines":true,"show_proposed":true}})";
        writeFile(CalendarStorageService::metaFilePath(org()), meta);
        CalendarFilters filters;
        filters.showProposed = false;
        QVERIFY(!CalendarStorageService::writeFilters(filters, org()));
        const auto read = CalendarStorageService::readMeta(org());
        QVERIFY(read && read.value());
        QCOMPARE(read.value()->recurrences.size(), 1);
        QCOMPARE(read.value()->timezone, QStringLiteral("Europe/Lisbon"));
        QVERIFY(!read.value()->filters.showProposed);

        writeFile(CalendarStorageService::metaFilePath(org()), "{ broken");
        QVERIFY(CalendarStorageService::writeFilters(filters, org()));
        QCOMPARE(readFile(CalendarStorageService::metaFilePath(org())), QByteArray("{ broken"));
    }
};

VELMO_TEST_MAIN(TestCalendarStorage)
#include "tst_calendar_storage.moc"
