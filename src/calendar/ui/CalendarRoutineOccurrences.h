#pragma once
// The occurrences of an organization's enabled routines in a period, worked out
// as the routine scheduler would fire them. Never written to disk.
#include "calendar/CalendarEvent.h"
#include "calendar/ui/CalendarPeriod.h"
#include "organization/Routine.h"

#include <QHash>
#include <QSet>

namespace velmo {

// The scheduler's per-project state the occurrences follow.
struct RoutineScheduleState {
    QSet<QString> enabledIds;
    QHash<QString, QDateTime> lastRuns;
};

namespace CalendarRoutineOccurrences {

// Daily routines every day; weekly ones once a week, on the days the scheduler
// fires them counted from the last run (from `now` when there is none); monthly
// ones on the first of the month; continuous ones one daily block at the first
// time of the trigger. Routines not enabled, on demand or without a time give none.
QList<CalendarEvent> materialize(const QList<Routine>& routines, const RoutineScheduleState& schedule,
                                 const CalendarRange& range, const QDateTime& now);

} // namespace CalendarRoutineOccurrences
} // namespace velmo
