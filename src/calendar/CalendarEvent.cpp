#include "calendar/CalendarEvent.h"
#include <algorithm>
#include <numeric>
#include <vector>

namespace velmo {

namespace {
const QStringList& sourceNames()
{
    static const QStringList names = {QStringLiteral("user"), QStringLiteral("agent"), QStringLiteral("routine")};
    return names;
}
const QStringList& statusNames()
{
    static const QStringList names = {QStringLiteral("proposed"), QStringLiteral("confirmed"),
                                      QStringLiteral("cancelled")};
    return names;
}
} // namespace

QString rawValue(CalendarEventSource source) { return sourceNames().at(static_cast<int>(source)); }
QString rawValue(CalendarEventStatus status) { return statusNames().at(static_cast<int>(status)); }

std::optional<CalendarEventSource> calendarEventSourceFromRaw(QStringView raw)
{
    const auto index = sourceNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return static_cast<CalendarEventSource>(index);
}

std::optional<CalendarEventStatus> calendarEventStatusFromRaw(QStringView raw)
{
    const auto index = statusNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return static_cast<CalendarEventStatus>(index);
}

void sortByStart(QList<CalendarEvent>& events)
{
    const QList<CalendarEvent>& read = events; // reading never detaches a shared list
    const auto earlier = [&](qsizetype a, qsizetype b) { return read[a].start < read[b].start; };
    qsizetype unordered = 1;
    while (unordered < read.size() && !earlier(unordered, unordered - 1))
        ++unordered;
    if (unordered >= read.size())
        return;
    std::vector<qsizetype> order(size_t(read.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), earlier);
    QList<CalendarEvent> sorted;
    sorted.reserve(read.size());
    for (const qsizetype index : order)
        sorted.append(std::move(events[index]));
    events = std::move(sorted);
}

} // namespace velmo
