#pragma once
// The occurrences of an organization's routines in a period, at the time of
// their trigger. Never written to disk.
#include "calendar/CalendarEvent.h"
#include "calendar/ui/CalendarPeriod.h"
#include "organization/Routine.h"

namespace velmo {

namespace CalendarRoutineOccurrences {

// Daily routines every day; weekly ones Monday to Friday; monthly ones on the
// first of the month; continuous ones one daily block at the start of their
// window. Each at the time the scheduler runs it, its trigger read as the
// scheduler reads it; routines on demand or without a time give none. `now`
// stamps them.
QList<CalendarEvent> materialize(const QList<Routine>& routines, const CalendarRange& range, const QDateTime& now);

} // namespace CalendarRoutineOccurrences
} // namespace velmo
