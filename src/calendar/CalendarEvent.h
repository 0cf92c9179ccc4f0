#pragma once
// One calendar event as the day files hold it. Keys the app does not know are
// kept in `unknownKeys` and written back, so other writers' data survives.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

enum class CalendarEventSource { user, agent, routine };
enum class CalendarEventStatus { proposed, confirmed, cancelled };

QString rawValue(CalendarEventSource source);
QString rawValue(CalendarEventStatus status);
// Exact, lower-case match of the raw value.
std::optional<CalendarEventSource> calendarEventSourceFromRaw(QStringView raw);
std::optional<CalendarEventStatus> calendarEventStatusFromRaw(QStringView raw);

struct CalendarEvent {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    qint64 durationMinutes = 0;
    QStringList participants;
    std::optional<QString> topic;
    std::optional<QString> outcome;
    std::optional<QString> department;
    std::optional<QString> project;
    QStringList tags;
    CalendarEventSource source = CalendarEventSource::user;
    std::optional<QString> sourceAgent;
    std::optional<QString> sourceRoutine;
    CalendarEventStatus status = CalendarEventStatus::proposed;
    std::optional<QString> notes;
    std::optional<QString> recurrenceId;
    std::optional<QString> externalId;
    QDateTime createdAt;
    QDateTime updatedAt;
    QJsonObject unknownKeys;

    bool operator==(const CalendarEvent&) const = default;
};

// Stably sorts by start (as `a.start < b.start` orders them). Events already
// in order, the usual case, are left where they are and a shared list stays
// shared; otherwise their order is worked out first and each event moves once.
void sortByStart(QList<CalendarEvent>& events);

} // namespace velmo
