#include "calendar/ui/CalendarRoutineOccurrences.h"

#include "agents/sessions/RoutineSchedulerService.h"
#include "calendar/CalendarCodec.h"
#include "calendar/CalendarWallClock.h"

namespace velmo {
namespace CalendarRoutineOccurrences {

namespace {

struct Slot {
    int hour = 0;
    int minute = 0;
    qint64 duration = 30;
};

CalendarEvent occurrence(const Routine& routine, const QDate& day, const Slot& slot, const QDateTime& now)
{
    CalendarEvent event;
    event.id = QStringLiteral("routine_") + routine.id + QLatin1Char('_') + CalendarCodec::dayKey(day);
    event.title = routine.name;
    if (routine.cadence == RoutineCadence::continuous) {
        const QString interval = RoutineSchedulerService::splitIntervalTrigger(routine.trigger).interval;
        if (!interval.isEmpty())
            event.title += QStringLiteral(" \u00b7 every ") + interval;
    }
    event.start = wallClockTime(day, QTime(slot.hour, slot.minute));
    event.end = event.start.addSecs(slot.duration * 60);
    event.durationMinutes = slot.duration;
    event.participants = {routine.agentName};
    event.topic = routine.purpose;
    event.department = routine.departmentId;
    event.tags = {QStringLiteral("routine")};
    event.source = CalendarEventSource::routine;
    event.sourceRoutine = routine.id;
    event.status = CalendarEventStatus::confirmed;
    event.createdAt = now;
    event.updatedAt = now;
    return event;
}

// Whether the scheduler fires the routine on the day (at its time or the minute after).
std::optional<QDateTime> firesOn(const Routine& routine, const QDate& day, const Slot& slot,
                                 const std::optional<QDateTime>& lastRun, const QDateTime& notBefore)
{
    const QDateTime at = wallClockTime(day, QTime(slot.hour, slot.minute));
    for (const QDateTime& t : {at, at.addSecs(60)}) {
        if (t < notBefore)
            continue;
        if (RoutineSchedulerService::shouldFire(routine, t, lastRun))
            return t;
    }
    return std::nullopt;
}

// The weekly days: simulated forward from the last run (or from now), and
// projected back by the same gap for the days before the first simulated fire.
QList<QDate> weeklyDays(const Routine& routine, const Slot& slot, const std::optional<QDateTime>& lastRun,
                        const QDate& first, const QDate& end, const QDateTime& now)
{
    std::optional<QDateTime> last = lastRun;
    QDate day = lastRun ? lastRun->toLocalTime().date().addDays(1) : now.toLocalTime().date();
    const QDateTime notBefore = lastRun ? QDateTime() : now.addSecs(-60);
    QList<QDate> fires;
    if (lastRun)
        fires.append(lastRun->toLocalTime().date());
    const QDate until = std::max(end, day.addDays(15));
    for (; day < until; day = day.addDays(1)) {
        if (const auto t = firesOn(routine, day, slot, last, notBefore)) {
            fires.append(day);
            last = t;
        }
    }
    if (fires.isEmpty())
        return {};
    const qint64 gap = fires.size() > 1 ? fires[0].daysTo(fires[1]) : 7;
    QList<QDate> days;
    for (QDate back = fires.first().addDays(-gap); back >= first && gap > 0; back = back.addDays(-gap))
        days.prepend(back);
    for (const QDate& fire : fires)
        if (fire >= first && fire < end)
            days.append(fire);
    return days;
}

} // namespace

QList<CalendarEvent> materialize(const QList<Routine>& routines, const RoutineScheduleState& schedule,
                                 const CalendarRange& range, const QDateTime& now)
{
    const QDate first = range.start.toLocalTime().date();
    const QDate end = range.end.toLocalTime().date();
    QList<CalendarEvent> events;
    for (const Routine& routine : routines) {
        if (routine.cadence == RoutineCadence::onDemand || !schedule.enabledIds.contains(routine.id) || !routine.trigger)
            continue;
        const auto time = CalendarPeriod::parseTriggerTime(*routine.trigger);
        if (!time)
            continue;
        const Slot slot{time->first, time->second,
                        CalendarPeriod::parseDurationMinutes(routine.estimatedDuration).value_or(30)};
        if (routine.cadence == RoutineCadence::weekly) {
            const auto last = schedule.lastRuns.contains(routine.id)
                ? std::optional<QDateTime>(schedule.lastRuns.value(routine.id)) : std::nullopt;
            for (const QDate& day : weeklyDays(routine, slot, last, first, end, now))
                if (day >= first)
                    events.append(occurrence(routine, day, slot, now));
            continue;
        }
        for (QDate day = first; day < end; day = day.addDays(1)) {
            if (routine.cadence == RoutineCadence::monthly && day.day() != 1)
                continue;
            events.append(occurrence(routine, day, slot, now));
        }
    }
    return events;
}

} // namespace CalendarRoutineOccurrences
} // namespace velmo
