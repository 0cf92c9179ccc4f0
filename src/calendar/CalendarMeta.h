#pragma once
// The calendar's meta file: its time zone, recurrence records (data only) and
// the panel's filters. Unknown keys are kept at every level.
#include "calendar/CalendarEvent.h"
#include <QList>

namespace velmo {

struct CalendarFilters {
    bool showRoutines = true;
    bool showProposed = true;
    std::optional<QString> departmentFilter;
    std::optional<QStringList> tagFilter;
    QJsonObject unknownKeys;

    bool operator==(const CalendarFilters&) const = default;
};

struct CalendarRecurrence {
    QString id;
    QString title;
    QString rrule;
    QString startTime;
    qint64 durationMinutes = 0;
    QStringList participants;
    std::optional<QString> department;
    QStringList tags;
    CalendarEventSource source = CalendarEventSource::user;
    QDateTime createdAt;
    std::optional<QDateTime> expiresAt;
    QJsonObject unknownKeys;

    bool operator==(const CalendarRecurrence&) const = default;
};

struct CalendarMeta {
    QString timezone;
    QList<CalendarRecurrence> recurrences;
    CalendarFilters filters;
    QJsonObject unknownKeys;

    // The record used when there is no meta file: the local zone, nothing else.
    static CalendarMeta fresh();
};

struct CalendarDayFile {
    QString date;
    QList<CalendarEvent> events;
    QJsonObject unknownKeys;
};

} // namespace velmo
