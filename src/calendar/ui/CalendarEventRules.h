#pragma once
// What the views draw from the loaded events: the filtered list, a day's share
// of it and the routine time groups.
#include "calendar/CalendarMeta.h"

#include <QDate>
#include <QHash>
#include <QList>

namespace velmo {

struct RoutineTimeGroup {
    QDateTime anchorTime;
    QList<CalendarEvent> events;

    // "rtg_" and the anchor's local "HH:mm".
    QString id() const;
    qint64 averageDurationMinutes() const;
};

namespace CalendarEventRules {

// Persisted events, then routine occurrences when shown, filtered, stably sorted by start.
QList<CalendarEvent> filtered(const QList<CalendarEvent>& events, const QList<CalendarEvent>& routineEvents,
                              const CalendarFilters& filters);
// The events whose start falls on the local day, in their order.
QList<CalendarEvent> onDay(const QList<CalendarEvent>& events, const QDate& day);
// Every local day's share at once, each in the events' order: one pass where
// a grid of many days would otherwise scan the whole list per day.
QHash<QDate, QList<CalendarEvent>> byDay(const QList<CalendarEvent>& events);
// Groups of events starting within 30 minutes of the group's first one.
QList<RoutineTimeGroup> groupRoutineEvents(QList<CalendarEvent> events);
// The filter button's active look: a switch off, or a department or tag filter set.
bool filtersActive(const CalendarFilters& filters);

} // namespace CalendarEventRules
} // namespace velmo
