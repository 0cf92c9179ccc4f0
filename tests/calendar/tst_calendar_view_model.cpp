// The calendar view model and its rules: periods and titles, trigger texts,
// routine occurrences, filters and groups, block geometry, the editor, and
// the view model over a real calendar folder.
#include "agents/sessions/RoutineSchedulerService.h"
#include "calendar/CalendarFixture.h"
#include "calendar/CalendarStorageService.h"
#include "calendar/ui/CalendarBlockListModel.h"
#include "calendar/ui/CalendarDayGeometry.h"
#include "calendar/ui/CalendarMonthGridModel.h"
#include "calendar/ui/CalendarViewModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <new>
#include <sys/mman.h>
#include <sys/stat.h>

using namespace velmo;
using namespace velmo::test;

namespace {
QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

Routine routine(const QString& id, RoutineCadence cadence, const QString& trigger)
{
    Routine r;
    r.id = id;
    r.name = id;
    r.departmentId = QStringLiteral("ops");
    r.agentName = QStringLiteral("Ana");
    r.cadence = cadence;
    r.trigger = trigger;
    return r;
}
} // namespace

class TestCalendarViewModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void periods_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDateTime>("selected");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("title");
        QTest::newRow("week on a Sunday") << 1 << local(2024, 3, 10) << QDate(2024, 3, 4) << QDate(2024, 3, 11)
                                          << QStringLiteral("Mar 4\u201310");
        QTest::newRow("week across months") << 1 << local(2024, 5, 1) << QDate(2024, 4, 29) << QDate(2024, 5, 6)
                                            << QStringLiteral("Apr 29 \u2013 May 5");
        QTest::newRow("month") << 2 << local(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 3, 1)
                               << QStringLiteral("February 2024");
        QTest::newRow("day") << 0 << local(2024, 2, 15) << QDate(2024, 2, 15) << QDate(2024, 2, 16)
                             << QStringLiteral("Thursday, Feb 15");
    }
    void periods()
    {
        QFETCH(int, mode);
        QFETCH(QDateTime, selected);
        QFETCH(QDate, first);
        QFETCH(QDate, end);
        QFETCH(QString, title);
        const CalendarRange range = CalendarPeriod::dateRange(CalendarViewMode(mode), selected);
        QCOMPARE(range.start, QDateTime(first, QTime(0, 0)));
        QCOMPARE(range.end, QDateTime(end, QTime(0, 0)));
        QCOMPARE(CalendarPeriod::headerTitle(CalendarViewMode(mode), selected), title);
    }

    void monthGridAndSteps()
    {
        const QList<QDate> grid = CalendarPeriod::monthGridDays(QDate(2024, 2, 15));
        QCOMPARE(grid.size(), 42);
        QCOMPARE(grid.first(), QDate(2024, 1, 29));
        QCOMPARE(grid.last(), QDate(2024, 3, 10));
        QCOMPARE(CalendarPeriod::step(CalendarViewMode::month, local(2024, 1, 31), 1).date(), QDate(2024, 2, 29));
        QCOMPARE(CalendarPeriod::step(CalendarViewMode::week, local(2024, 1, 31), 1).date(), QDate(2024, 2, 7));
    }

    // The calendar places a routine where the scheduler runs it: the trigger
    // is read by the scheduler's rule, and the scheduler fires at the time shown.
    void triggerTexts_data()
    {
        QTest::addColumn<RoutineCadence>("cadence");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("minutes"); // -1: none
        QTest::newRow("plain") << RoutineCadence::daily << "08:00" << 8 * 60;
        QTest::newRow("one-digit hour") << RoutineCadence::weekly << "7:05" << 7 * 60 + 5;
        QTest::newRow("interval window") << RoutineCadence::continuous << "15m @ 08:00-18:00" << 8 * 60;
        QTest::newRow("interval window from the evening") << RoutineCadence::continuous << "every 1h @ 22:00" << 22 * 60;
        QTest::newRow("pm") << RoutineCadence::daily << "9:30 PM" << 21 * 60 + 30;
        QTest::newRow("pm in lower case, no blank") << RoutineCadence::daily << "9:30pm" << 21 * 60 + 30;
        QTest::newRow("p.m. with dots") << RoutineCadence::weekly << "09:30 p.m." << 21 * 60 + 30;
        QTest::newRow("P.M without the last dot") << RoutineCadence::daily << "9:30 P.M" << 21 * 60 + 30;
        QTest::newRow("am") << RoutineCadence::daily << "9:30 AM" << 9 * 60 + 30;
        QTest::newRow("a.m. without a blank") << RoutineCadence::daily << "9:30a.m." << 9 * 60 + 30;
        QTest::newRow("12 am is midnight") << RoutineCadence::monthly << "12:15 am" << 15;
        QTest::newRow("12 pm is noon") << RoutineCadence::daily << "12:00 PM" << 12 * 60;
        QTest::newRow("pm after two blanks") << RoutineCadence::daily << "9:30  PM" << 21 * 60 + 30;
        QTest::newRow("pm after a no-break space") << RoutineCadence::daily << QStringLiteral("9:30\u00a0PM") << 21 * 60 + 30;
        QTest::newRow("pm after a narrow no-break space")
            << RoutineCadence::weekly << QStringLiteral("9:30\u202fp.m.") << 21 * 60 + 30;
        QTest::newRow("pm then other text") << RoutineCadence::daily << "7:05 PM daily" << 19 * 60 + 5;
        QTest::newRow("pm window") << RoutineCadence::continuous << "30m @ 6:00 PM-11:00 PM" << 18 * 60;
        QTest::newRow("24-hour time kept") << RoutineCadence::daily << "21:30" << 21 * 60 + 30;
        QTest::newRow("other text after the time kept") << RoutineCadence::daily << "08:30 more" << 8 * 60 + 30;
        QTest::newRow("a word after the time is not pm") << RoutineCadence::daily << "9:30 Pacific" << 9 * 60 + 30;
        QTest::newRow("hour 13 with pm") << RoutineCadence::daily << "13:00 PM" << -1;
        QTest::newRow("hour 0 with am") << RoutineCadence::daily << "0:30 AM" << -1;
        QTest::newRow("hour 00 with pm") << RoutineCadence::weekly << "00:30pm" << -1;
        QTest::newRow("hour 0 with am in a window") << RoutineCadence::continuous << "30m @ 0:00 am" << -1;
        QTest::newRow("time not first") << RoutineCadence::daily << "at 9:30" << -1;
        QTest::newRow("interval without window") << RoutineCadence::continuous << "every 2h" << -1;
        QTest::newRow("time for a continuous routine") << RoutineCadence::continuous << "08:00" << -1;
        QTest::newRow("hour 24") << RoutineCadence::daily << "24:00" << -1;
        QTest::newRow("one-digit minute") << RoutineCadence::daily << "7:5" << -1;
    }
    void triggerTexts()
    {
        QFETCH(RoutineCadence, cadence);
        QFETCH(QString, trigger);
        QFETCH(int, minutes);
        const Routine r = routine(QStringLiteral("d/r"), cadence, trigger);
        // Friday 1 March 2024: a weekday and the first of the month.
        const QDate day(2024, 3, 1);
        const QList<CalendarEvent> events = CalendarRoutineOccurrences::materialize(
            {r}, {local(2024, 3, 1, 0), local(2024, 3, 2, 0)}, local(2024, 2, 28));
        QCOMPARE(events.size(), minutes >= 0 ? 1 : 0);
        if (minutes < 0)
            return;
        const QDateTime shown = events.first().start;
        QCOMPARE(shown, QDateTime(day, QTime(minutes / 60, minutes % 60)));
        QVERIFY(RoutineSchedulerService::shouldFire(r, shown, std::nullopt));
        QVERIFY(!RoutineSchedulerService::shouldFire(r, shown.addSecs(-60), std::nullopt));
        // Twelve hours away the routine is not due.
        QVERIFY(!RoutineSchedulerService::shouldFire(r, shown.addSecs(12 * 3600), std::nullopt));
    }

    void durations()
    {
        QCOMPARE(CalendarPeriod::parseDurationMinutes(QStringLiteral("45min")), 45);
        QCOMPARE(CalendarPeriod::parseDurationMinutes(QStringLiteral("1h 30min")), 30);
        QVERIFY(!CalendarPeriod::parseDurationMinutes(QStringLiteral("2 hours")));
        QVERIFY(!CalendarPeriod::parseDurationMinutes(QStringLiteral("99999999999999999999 min")));
        QVERIFY(!CalendarPeriod::parseDurationMinutes(std::nullopt));
    }

    // The sheet's times, the date fields and the titles write days and months
    // in the locale's order and times without seconds.
    void dayAndTimeTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("sheetTime");
        QTest::addColumn<QString>("dayTitle");
        QTest::addColumn<QString>("weekTitle");
        QTest::addColumn<QString>("fieldTime");
        QTest::newRow("C") << QLocale::c() << "14 Mar, 10:05 - 14 Mar, 10:35" << "Friday, 14 Mar" << "10\u201316 Mar"
                           << "10:05";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 14, 10:05 AM - Mar 14, 10:35 AM"
                               << "Friday, Mar 14" << "Mar 10\u201316" << "10:05 AM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "14. M\u00e4rz, 10:05 - 14. M\u00e4rz, 10:35"
                               << "Freitag, 14. M\u00e4rz" << "10.\u201316. M\u00e4rz" << "10:05";
    }
    void dayAndTimeTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, sheetTime);
        QFETCH(QString, dayTitle);
        QFETCH(QString, weekTitle);
        QFETCH(QString, fieldTime);
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        const QDateTime start = local(2025, 3, 14, 10, 5);
        const CalendarEventEditor editor(makeEvent("e", start, 30), CalendarEventEditor::ReadOnly);
        QCOMPARE(editor.timeText(), sheetTime);
        QVERIFY2(editor.property("startText").toString().endsWith(QLatin1Char(' ') + fieldTime),
                 qPrintable(editor.property("startText").toString()));
        QCOMPARE(CalendarPeriod::headerTitle(CalendarViewMode::day, start), dayTitle);
        QCOMPARE(CalendarPeriod::headerTitle(CalendarViewMode::week, start), weekTitle);
        QCOMPARE(CalendarPeriod::headerTitle(CalendarViewMode::month, start), locale.toString(start.date(), QStringLiteral("MMMM yyyy")));
    }

    void hourLabels()
    {
        QCOMPARE(CalendarPeriod::hourLabel(0, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("12 AM"));
        QCOMPARE(CalendarPeriod::hourLabel(21, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("9 PM"));
        QCOMPARE(CalendarPeriod::hourLabel(21, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("21:00"));
    }

    void routineOccurrences()
    {
        // Every routine with a time shows, whether its schedule is on or not.
        const CalendarRange week{local(2024, 3, 4, 0), local(2024, 3, 11, 0)};
        const QList<Routine> routines{routine("d/daily", RoutineCadence::daily, "09:00"),
                                      routine("d/weekly", RoutineCadence::weekly, "10:00"),
                                      routine("d/monthly", RoutineCadence::monthly, "11:00"),
                                      routine("d/asked", RoutineCadence::onDemand, "12:00"),
                                      routine("d/cont", RoutineCadence::continuous, "15m @ 08:00-18:00")};
        const QList<CalendarEvent> events = CalendarRoutineOccurrences::materialize(routines, week, local(2024, 3, 1, 12));
        auto days = [&](const QString& id) {
            QList<int> weekdays;
            for (const CalendarEvent& e : events)
                if (e.sourceRoutine == id)
                    weekdays << e.start.date().dayOfWeek();
            return weekdays;
        };
        QCOMPARE(days("d/daily").size(), 7);
        QCOMPARE(days("d/weekly"), (QList<int>{1, 2, 3, 4, 5})); // Monday to Friday
        QVERIFY(days("d/monthly").isEmpty()); // no first of the month in this week
        QVERIFY(days("d/asked").isEmpty());
        QCOMPARE(days("d/cont").size(), 7);
        const CalendarRange march{local(2024, 3, 1, 0), local(2024, 4, 1, 0)};
        const auto monthly = CalendarRoutineOccurrences::materialize({routines[2]}, march, local(2024, 3, 1, 12));
        QCOMPARE(monthly.size(), 1);
        QCOMPARE(monthly.first().start, local(2024, 3, 1, 11));
        const auto cont = std::find_if(events.begin(), events.end(),
            [](const CalendarEvent& e) { return e.sourceRoutine == QStringLiteral("d/cont"); });
        QCOMPARE(cont->start.time(), QTime(8, 0));
        QVERIFY(cont->title.endsWith(QStringLiteral("every 15m")));
        QCOMPARE(events.first().id, QStringLiteral("routine_d/daily_2024-03-04"));
    }

    // A routine's occurrences show whether its schedule is on or not; the
    // blocks of one whose schedule is off are marked, a folded group only
    // when none of its routines is scheduled.
    void blocksMarkRoutinesWhoseScheduleIsOff_data()
    {
        QTest::addColumn<QStringList>("triggers"); // of the daily routines d/r0, d/r1, ...
        QTest::addColumn<QStringList>("scheduled");
        QTest::addColumn<QStringList>("blocks"); // "title: on" or "title: off", by start
        QTest::newRow("schedule on") << QStringList{"09:00"} << QStringList{"d/r0"} << QStringList{"d/r0: on"};
        QTest::newRow("schedule off") << QStringList{"09:00"} << QStringList{} << QStringList{"d/r0: off"};
        QTest::newRow("each by its own schedule") << QStringList{"09:00", "14:00"} << QStringList{"d/r1"}
                                                  << QStringList{"d/r0: off", "d/r1: on"};
        QTest::newRow("a group with one scheduled") << QStringList{"09:00", "09:10", "09:20"} << QStringList{"d/r1"}
                                                    << QStringList{"3 routines: on"};
        QTest::newRow("a group with none scheduled") << QStringList{"09:00", "09:10", "09:20"} << QStringList{}
                                                     << QStringList{"3 routines: off"};
    }

    void blocksMarkRoutinesWhoseScheduleIsOff()
    {
        QFETCH(QStringList, triggers);
        QFETCH(QStringList, scheduled);
        QFETCH(QStringList, blocks);
        const QDateTime now = local(2024, 3, 6, 12);
        CalendarViewModel model([now] { return now; });
        model.setViewMode(CalendarViewMode::day);
        CalendarBlockListModel grid;
        grid.setViewModel(&model);
        QList<Routine> routines;
        for (int i = 0; i < triggers.size(); ++i)
            routines << routine(QStringLiteral("d/r%1").arg(i), RoutineCadence::daily, triggers[i]);
        model.setRoutines(routines);
        model.setScheduledRoutineIds(QSet<QString>(scheduled.cbegin(), scheduled.cend()));
        grid.toggleRoutineDay(0); // a crowded day shows its routines once asked
        QStringList shown;
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QModelIndex index = grid.index(row);
            shown << grid.data(index, CalendarBlockListModel::TitleRole).toString()
                    + (grid.data(index, CalendarBlockListModel::IsUnscheduledRole).toBool() ? ": off" : ": on");
        }
        QCOMPARE(shown, blocks);
    }

    // The month's dots and the event sheet show a routine whose schedule is
    // off as the day and week grids do: its dot a ring, its sheet a badge.
    void monthAndSheetMarkRoutinesWhoseScheduleIsOff()
    {
        const QDateTime now = local(2024, 3, 6, 12);
        CalendarViewModel model([now] { return now; });
        model.setViewMode(CalendarViewMode::month);
        CalendarMonthGridModel month;
        month.setViewModel(&model);
        model.setRoutines({routine(QStringLiteral("d/on"), RoutineCadence::daily, QStringLiteral("09:00")),
                           routine(QStringLiteral("d/off"), RoutineCadence::daily, QStringLiteral("10:00"))});
        model.setScheduledRoutineIds({QStringLiteral("d/on")});
        const QModelIndex today = month.index(month.indexOfKey(QStringLiteral("2024-03-06")));
        QCOMPARE(month.data(today, CalendarMonthGridModel::DotTonesRole).toStringList(),
                 (QStringList{"tertiary", "tertiary"}));
        QCOMPARE(month.data(today, CalendarMonthGridModel::UnscheduledDotsRole).value<QList<bool>>(),
                 (QList<bool>{false, true}));
        for (const auto& [id, off] : {std::pair{"d/on", false}, std::pair{"d/off", true}}) {
            const auto& events = model.routineEvents();
            const auto occurrence = std::find_if(events.cbegin(), events.cend(), [id = id](const CalendarEvent& e) {
                return e.sourceRoutine == QString::fromLatin1(id);
            });
            QVERIFY(occurrence != events.cend());
            model.selectEvent(occurrence->id);
            QVERIFY(model.editor());
            QCOMPARE(model.editor()->isUnscheduled(), off);
        }
        model.setScheduledRoutineIds({QStringLiteral("d/on"), QStringLiteral("d/off")});
        QCOMPARE(month.data(today, CalendarMonthGridModel::UnscheduledDotsRole).value<QList<bool>>(),
                 (QList<bool>{false, false}));
    }

    void filtersAndGroups()
    {
        CalendarEvent proposed = makeEvent("p", local(2024, 3, 4, 9));
        proposed.department = QStringLiteral("ops");
        CalendarEvent routineEvent = makeEvent("r", local(2024, 3, 4, 9));
        routineEvent.source = CalendarEventSource::routine;
        routineEvent.status = CalendarEventStatus::confirmed;
        CalendarFilters filters;
        QCOMPARE(CalendarEventRules::filtered({proposed}, {routineEvent}, filters).first().id, QStringLiteral("p"));
        filters.showProposed = false;
        QCOMPARE(CalendarEventRules::filtered({proposed}, {routineEvent}, filters).size(), 1);
        filters = {};
        filters.departmentFilter = QStringLiteral("Ops");
        QVERIFY(CalendarEventRules::filtered({proposed}, {}, filters).isEmpty());
        filters = {};
        filters.tagFilter = QStringList{};
        QCOMPARE(CalendarEventRules::filtered({proposed}, {}, filters).size(), 1);
        QVERIFY(CalendarEventRules::filtersActive(filters));

        // Every day's share in one pass matches the per-day scan, order kept.
        const QList<CalendarEvent> spread{makeEvent("late", local(2024, 3, 4, 23, 30)),
            makeEvent("next", local(2024, 3, 5, 0, 10)), makeEvent("early", local(2024, 3, 4, 0, 0)),
            makeEvent("noon", local(2024, 3, 5, 12))};
        const auto days = CalendarEventRules::byDay(spread);
        QCOMPARE(days.size(), 2);
        for (const QDate& day : {QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 3, 6)}) {
            QStringList byDayIds, onDayIds;
            for (const CalendarEvent& e : days.value(day))
                byDayIds << e.id;
            for (const CalendarEvent& e : CalendarEventRules::onDay(spread, day))
                onDayIds << e.id;
            QCOMPARE(byDayIds, onDayIds);
        }
        QCOMPARE(days.value(QDate(2024, 3, 4)).first().id, QStringLiteral("late"));

        const auto groups = CalendarEventRules::groupRoutineEvents({makeEvent("a", local(2024, 3, 4, 9, 0)),
            makeEvent("b", local(2024, 3, 4, 9, 20)), makeEvent("c", local(2024, 3, 4, 9, 40))});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].id(), QStringLiteral("rtg_09:00"));
        QCOMPARE(groups[1].events.size(), 1);
    }

    void geometry()
    {
        const QDate day(2024, 3, 4);
        const QList<CalendarEvent> events{makeEvent("early", local(2024, 3, 4, 5), 60),
            makeEvent("a", local(2024, 3, 4, 10), 60), makeEvent("b", local(2024, 3, 4, 10, 30), 60),
            makeEvent("late", local(2024, 3, 4, 23), 30)};
        const CalendarHourRange range = CalendarDayGeometry::hourRange(events, day);
        QCOMPARE(range.startHour, 5);
        QCOMPARE(range.endHour, 24);
        const auto blocks = CalendarDayGeometry::layout(events, day, range, 60, 22);
        QCOMPARE(blocks[0].y, 0.0);
        QCOMPARE(blocks[3].y, 18 * 60.0);
        QVERIFY(blocks[3].y + blocks[3].height <= range.rows() * 60);
        QCOMPARE(blocks[1].columns, 2);
        QCOMPARE(blocks[2].column, 1);
        QCOMPARE(blocks[0].columns, 1);
        const CalendarHourRange plain;
        QCOMPARE(CalendarDayGeometry::timeAt(95, day, plain, 60), local(2024, 3, 4, 7, 35));
    }

    void editor()
    {
        CalendarEvent event = makeEvent("e", local(2024, 3, 4, 10), 60);
        CalendarEventEditor editor(event, CalendarEventEditor::Edit);
        QVERIFY(editor.canSave());
        editor.setEnd(local(2024, 3, 4, 9));
        QVERIFY(!editor.canSave());
        QCOMPARE(editor.validationMessage(), QStringLiteral("The end is before the start"));
        editor.setEnd(local(2024, 3, 4, 11, 29).addSecs(59));
        editor.setProperty("participantsText", QStringLiteral(" Ana ,, Bo ,  "));
        editor.setTopic({});
        const CalendarEvent done = editor.finished(local(2024, 3, 5));
        QCOMPARE(done.durationMinutes, 89);
        QCOMPARE(done.participants, (QStringList{"Ana", "Bo"}));
        QVERIFY(!done.topic);
        editor.setTitle({});
        QVERIFY(!editor.canSave());
        editor.setTitle(QStringLiteral(" "));
        QVERIFY(editor.canSave());
        QCOMPARE(CalendarEventEditor(event, CalendarEventEditor::Create).heading(), QStringLiteral("New Event"));
    }

    void viewModelOverFolder()
    {
        QTemporaryDir dir;
        const QString org = dir.path();
        const QDateTime now = local(2024, 3, 6, 12);
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("x", local(2024, 3, 5, 10)), org));
        CalendarViewModel model([now] { return now; });
        model.setOrg(org);
        QTRY_COMPARE(model.events().size(), 1);
        QCOMPARE(model.headerTitle(), QStringLiteral("Mar 4\u201310"));

        // A day file that does not decode is listed and refuses the save: the sheet stays open.
        writeFile(CalendarStorageService::dayFilePath(QStringLiteral("2024-03-07"), org), "{ not json");
        model.loadEvents();
        QTRY_COMPARE(model.unreadableFiles().size(), 1);
        model.startCreating(local(2024, 3, 7, 9));
        QVERIFY(model.editor());
        model.editor()->setTitle(QStringLiteral("Plan"));
        QSignalSpy finished(&model, &CalendarViewModel::writeFinished);
        // A write that finishes at once reports before saveSheet returns.
        model.saveSheet();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(model.editor());
        QVERIFY(!model.sheetError().isEmpty());

        // Moving an event to another day leaves its old day.
        model.selectEvent(QStringLiteral("x"));
        QVERIFY(model.canDelete());
        QVERIFY(model.canConfirm());
        model.editor()->setStart(local(2024, 3, 8, 10));
        model.editor()->setEnd(local(2024, 3, 8, 11));
        model.saveSheet();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.last().first().toBool(), true);
        QVERIFY(!model.editor());
        QVERIFY(CalendarStorageService::loadDayEvents(local(2024, 3, 5), org).isEmpty());
        QCOMPARE(CalendarStorageService::loadDayEvents(local(2024, 3, 8), org).size(), 1);

        // Filters live in the meta file.
        model.setShowProposed(false);
        QTRY_VERIFY(CalendarStorageService::readMeta(org).value().has_value());
        CalendarViewModel again([now] { return now; });
        again.setOrg(org);
        QTRY_VERIFY(!again.showProposed());
    }

    // A load in flight when the folder is cleared or changed never lands
    // after the change: the old folder's events do not come back.
    void loadStartedBeforeAFolderChangeIsDropped()
    {
        QTemporaryDir oldDir, newDir;
        const QDateTime now = local(2024, 3, 6, 12);
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("old", local(2024, 3, 5, 10)), oldDir.path()));
        const auto settle = [] {
            QThreadPool::globalInstance()->waitForDone();
            QTest::qWait(50);
        };
        CalendarViewModel model([now] { return now; });
        model.setOrg(oldDir.path());
        model.setOrg(std::nullopt);
        settle();
        QVERIFY(model.events().isEmpty());

        model.setOrg(oldDir.path());
        settle();
        QCOMPARE(model.events().size(), 1);
        model.loadEvents();
        model.setOrg(std::nullopt);
        settle();
        QVERIFY(model.events().isEmpty());

        model.setOrg(oldDir.path());
        model.setOrg(newDir.path());
        settle();
        QVERIFY(model.events().isEmpty());
    }

    // A view model dropped while its folder loads on a worker (the calendar
    // panel makes a fresh one at every showing) is never called back: the
    // worker's hand-over once posted into the freed model. The day's file is
    // a pipe, which holds the load in its open until the test opens the
    // other end, after the model is gone; the model lives in pages of its
    // own, closed to every access once it is destroyed, so any call into it
    // ends the test there.
    void aModelDroppedWhileItLoadsIsNeverCalledBack()
    {
        QTemporaryDir dir;
        const QDateTime now = local(2024, 3, 6, 12);
        QVERIFY(QDir().mkpath(CalendarStorageService::eventsFolder(dir.path())));
        const QString day = CalendarStorageService::dayFilePath(local(2024, 3, 5, 10), dir.path());
        QCOMPARE(::mkfifo(QFile::encodeName(day).constData(), 0600), 0);
        const std::size_t size = (sizeof(CalendarViewModel) / 4096 + 1) * 4096;
        void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(pages != MAP_FAILED);
        auto* model = new (pages) CalendarViewModel([now] { return now; });
        model->setOrg(dir.path());
        model->~CalendarViewModel();
        QCOMPARE(::mprotect(pages, size, PROT_NONE), 0);

        // Opening the writing end waits for the load's open; closing it ends the load's read.
        QFile pipe(day);
        QVERIFY(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        pipe.close();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ::munmap(pages, size);
    }

    // A month cell shows its local day's first three events by start as tones
    // and counts the rest; routine occurrences join when shown.
    void monthCellsSummariseTheirDays()
    {
        QTemporaryDir dir;
        const QString org = dir.path();
        const QDateTime now = local(2024, 3, 6, 12);
        const auto save = [&](const char* id, const QDateTime& start, CalendarEventSource source,
                              CalendarEventStatus status) {
            CalendarEvent event = makeEvent(QString::fromLatin1(id), start);
            event.source = source;
            event.status = status;
            QVERIFY(!CalendarStorageService::saveEvent(event, org));
        };
        // Saved out of start order.
        save("late", local(2024, 3, 5, 23, 30), CalendarEventSource::user, CalendarEventStatus::confirmed);
        save("nine", local(2024, 3, 5, 9), CalendarEventSource::agent, CalendarEventStatus::proposed);
        save("eleven", local(2024, 3, 5, 11), CalendarEventSource::agent, CalendarEventStatus::confirmed);
        save("ten", local(2024, 3, 5, 10), CalendarEventSource::user, CalendarEventStatus::confirmed);
        save("single", local(2024, 3, 20, 0, 0), CalendarEventSource::agent, CalendarEventStatus::proposed);
        CalendarViewModel model([now] { return now; });
        model.setViewMode(CalendarViewMode::month);
        CalendarMonthGridModel month;
        month.setViewModel(&model);
        model.setOrg(org);
        const auto cell = [&](const char* key) {
            const QModelIndex index = month.index(month.indexOfKey(QString::fromLatin1(key)));
            return std::make_pair(month.data(index, CalendarMonthGridModel::DotTonesRole).toStringList(),
                                  month.data(index, CalendarMonthGridModel::MoreTextRole).toString());
        };
        QTRY_COMPARE(cell("2024-03-05"), std::make_pair(QStringList{"orange", "accent", "info"}, QStringLiteral("+1")));
        QCOMPARE(cell("2024-03-20"), std::make_pair(QStringList{"orange"}, QString()));
        QCOMPARE(cell("2024-03-19"), std::make_pair(QStringList{}, QString()));

        model.setShowProposed(false);
        QCOMPARE(cell("2024-03-05"), std::make_pair(QStringList{"accent", "info", "accent"}, QString()));
        QCOMPARE(cell("2024-03-20"), std::make_pair(QStringList{}, QString()));
        model.setRoutines({routine("d/daily", RoutineCadence::daily, "09:30")});
        QCOMPARE(cell("2024-03-05"), std::make_pair(QStringList{"tertiary", "accent", "info"}, QStringLiteral("+1")));
        QCOMPARE(cell("2024-03-20"), std::make_pair(QStringList{"tertiary"}, QString()));
    }

    // The grid's blocks and the month's cells keep the item model's rules
    // through loads, periods, modes, filters and routines.
    void listModelsKeepTheModelRules()
    {
        QTemporaryDir dir;
        const QString org = dir.path();
        const QDateTime now = local(2024, 3, 6, 12);
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("a", local(2024, 3, 5, 10)), org));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("b", local(2024, 3, 5, 10, 15)), org));
        QVERIFY(!CalendarStorageService::saveEvent(makeEvent("c", local(2024, 3, 20, 9)), org));
        CalendarViewModel model([now] { return now; });
        CalendarBlockListModel blocks;
        QAbstractItemModelTester blockTester(&blocks, QAbstractItemModelTester::FailureReportingMode::QtTest);
        CalendarMonthGridModel month;
        QAbstractItemModelTester monthTester(&month, QAbstractItemModelTester::FailureReportingMode::QtTest);
        blocks.setDayCount(7);
        blocks.setViewModel(&model);
        month.setViewModel(&model);
        QCOMPARE(month.rowCount(), 42);
        model.setOrg(org);
        QTRY_COMPARE(blocks.rowCount(), 2); // the week's two overlapping events

        model.setRoutines({routine("d/daily", RoutineCadence::daily, "09:00")});
        QVERIFY(blocks.rowCount() > 2);
        model.setShowRoutines(false);
        QCOMPARE(blocks.rowCount(), 2);
        model.setShowRoutines(true);
        model.goToNext();
        QVERIFY(blocks.rowCount() >= 1); // "c" and the routine's days
        model.goToPrevious();
        blocks.setDayCount(1);
        model.setViewMode(CalendarViewMode::month);
        model.goToNext();
        model.goToPrevious();
        QCOMPARE(month.rowCount(), 42);
        // Going back reloads the month's events off the GUI thread: select once "a" is back.
        QTRY_VERIFY(std::any_of(model.events().cbegin(), model.events().cend(),
                                [](const CalendarEvent& e) { return e.id == QLatin1String("a"); }));
        model.selectEvent(QStringLiteral("a"));
        QVERIFY(model.canDelete());
        model.deleteSelected();
        QTRY_COMPARE(CalendarStorageService::loadDayEvents(local(2024, 3, 5), org).size(), 1);
        model.setViewMode(CalendarViewMode::day);
        model.setOrg(std::nullopt);
        QTRY_COMPARE(model.events().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCalendarViewModel)
#include "tst_calendar_view_model.moc"
