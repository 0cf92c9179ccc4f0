#include "calendar/CalendarEvent.h"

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

std::optional<CalendarEventSource> calendarEventSourceFromRaw(const QString& raw)
{
    const auto index = sourceNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return static_cast<CalendarEventSource>(index);
}

std::optional<CalendarEventStatus> calendarEventStatusFromRaw(const QString& raw)
{
    const auto index = statusNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return static_cast<CalendarEventStatus>(index);
}

} // namespace velmo
