#pragma once
// The calendar's periods and texts: the visible range of a mode, its title,
// the month grid, hour labels and the trigger and duration texts of routines.
// Weeks run Monday to Sunday whatever the locale's first weekday.
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <optional>
#include <utility>

namespace velmo {

enum class CalendarViewMode { day, week, month };

QString rawValue(CalendarViewMode mode);
std::optional<CalendarViewMode> calendarViewModeFromRaw(const QString& raw);

struct CalendarRange {
    QDateTime start; // included
    QDateTime end;   // excluded
};

namespace CalendarPeriod {

// Local midnight of a day; a day whose midnight a DST gap skips starts at the next existing time.
QDateTime startOfDay(const QDate& day);
QDate mondayOf(const QDate& day);
CalendarRange dateRange(CalendarViewMode mode, const QDateTime& selected);
// "EEEE, MMM d", "Mar 4–10" (or "Apr 29 – May 5" across months), "MMMM yyyy".
QString headerTitle(CalendarViewMode mode, const QDateTime& selected, const QLocale& locale = QLocale());
// The 42 days from the Monday on or before the first of the selected month.
QList<QDate> monthGridDays(const QDate& selected);
QDateTime step(CalendarViewMode mode, const QDateTime& selected, int direction);

// "6 AM" / "9 PM" where the locale writes a 12-hour clock, else "06:00".
QString hourLabel(int hour, const QLocale& locale = QLocale());
// The first "h:mm" of a trigger, with a following AM/PM read as such ("9:30 PM" is 21:30).
std::optional<std::pair<int, int>> parseTriggerTime(const QString& trigger);
// The first "<digits> min"; none when absent or too long for 64 bits.
std::optional<qint64> parseDurationMinutes(const std::optional<QString>& text);

} // namespace CalendarPeriod
} // namespace velmo
