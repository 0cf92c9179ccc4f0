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

// The time of day at which the scheduler runs the routine, read by the
// scheduler's own rule: the trigger's time, or a continuous routine's window
// start. Nothing when the scheduler would never run it at a set time.
std::optional<QTime> runTime(const Routine& routine)
{
    const std::optional<ParsedTrigger> parsed = RoutineSchedulerService::parseTrigger(routine.trigger, routine.cadence);
    if (!parsed)
        return std::nullopt;
    if (parsed->kind == ParsedTrigger::Kind::timeOfDay)
        return QTime(parsed->hour, parsed->minute);
    if (parsed->window)
        return QTime(parsed->window->start / 60, parsed->window->start % 60);
    return std::nullopt;
}

// Whether the routine's cadence has an occurrence on the day.
bool occursOn(RoutineCadence cadence, const QDate& day)
{
    switch (cadence) {
    case RoutineCadence::weekly: return day.dayOfWeek() <= 5;
    case RoutineCadence::monthly: return day.day() == 1;
    default: return true;
    }
}

} // namespace

QList<CalendarEvent> materialize(const QList<Routine>& routines, const CalendarRange& range, const QDateTime& now)
{
    const QDate first = range.start.toLocalTime().date();
    const QDate end = range.end.toLocalTime().date();
    QList<CalendarEvent> events;
    for (const Routine& routine : routines) {
        const std::optional<QTime> time = runTime(routine);
        if (!time)
            continue;
        const Slot slot{time->hour(), time->minute(),
                        CalendarPeriod::parseDurationMinutes(routine.estimatedDuration).value_or(30)};
        for (QDate day = first; day < end; day = day.addDays(1)) {
            if (occursOn(routine.cadence, day))
                events.append(occurrence(routine, day, slot, now));
        }
    }
    return events;
}

} // namespace CalendarRoutineOccurrences
} // namespace velmo
