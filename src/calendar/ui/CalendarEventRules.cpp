#include "calendar/ui/CalendarEventRules.h"

#include <algorithm>

namespace velmo {

QString RoutineTimeGroup::id() const
{
    return QStringLiteral("rtg_") + anchorTime.toLocalTime().toString(QStringLiteral("HH:mm"));
}

qint64 RoutineTimeGroup::averageDurationMinutes() const
{
    qint64 sum = 0;
    for (const CalendarEvent& event : events)
        sum += event.durationMinutes;
    return sum / std::max<qint64>(1, events.size());
}

namespace CalendarEventRules {

namespace {
bool sharesTag(const QStringList& tags, const QStringList& wanted)
{
    return std::any_of(tags.begin(), tags.end(), [&](const QString& tag) { return wanted.contains(tag); });
}
} // namespace

QList<CalendarEvent> filtered(const QList<CalendarEvent>& events, const QList<CalendarEvent>& routineEvents,
                              const CalendarFilters& filters)
{
    const auto passes = [&](const CalendarEvent& event) {
        if (!filters.showProposed && event.status == CalendarEventStatus::proposed)
            return false;
        if (filters.departmentFilter && event.department != filters.departmentFilter)
            return false;
        return !filters.tagFilter || filters.tagFilter->isEmpty() || sharesTag(event.tags, *filters.tagFilter);
    };
    const bool routinesShown =
        filters.showRoutines && std::any_of(routineEvents.begin(), routineEvents.end(), passes);
    if (!routinesShown && std::all_of(events.begin(), events.end(), passes)) {
        // Every event kept: the list itself, shared, when it is in order already.
        QList<CalendarEvent> kept = events;
        sortByStart(kept);
        return kept;
    }
    QList<CalendarEvent> kept;
    kept.reserve(events.size() + (filters.showRoutines ? routineEvents.size() : 0));
    for (const CalendarEvent& event : events)
        if (passes(event))
            kept.append(event);
    if (filters.showRoutines)
        for (const CalendarEvent& event : routineEvents)
            if (passes(event))
                kept.append(event);
    sortByStart(kept);
    return kept;
}

QList<CalendarEvent> onDay(const QList<CalendarEvent>& events, const QDate& day)
{
    QList<CalendarEvent> kept;
    for (const CalendarEvent& event : events)
        if (event.start.toLocalTime().date() == day)
            kept.append(event);
    return kept;
}

QHash<QDate, QList<CalendarEvent>> byDay(const QList<CalendarEvent>& events)
{
    QHash<QDate, QList<CalendarEvent>> days;
    for (const CalendarEvent& event : events)
        days[event.start.toLocalTime().date()].append(event);
    return days;
}

QList<RoutineTimeGroup> groupRoutineEvents(QList<CalendarEvent> events)
{
    sortByStart(events);
    QList<RoutineTimeGroup> groups;
    for (const CalendarEvent& event : events) {
        if (!groups.isEmpty() && std::abs(groups.last().anchorTime.secsTo(event.start)) <= 1800) {
            groups.last().events.append(event);
            continue;
        }
        groups.append({event.start, {event}});
    }
    return groups;
}

bool filtersActive(const CalendarFilters& filters)
{
    return !filters.showRoutines || !filters.showProposed || filters.departmentFilter.has_value()
        || filters.tagFilter.has_value();
}

} // namespace CalendarEventRules
} // namespace velmo
