#pragma once
// The calendar's periods and texts: the visible range of a mode, its title,
// the month grid, hour labels, the day and time texts and the duration texts
// of routines.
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
// "EEEE, MMM d", "Mar 4–10" (or "Apr 29 – May 5" across months), "MMMM yyyy";
// days and months in the locale's order ("Freitag, 14. März", "4.–10. März").
QString headerTitle(CalendarViewMode mode, const QDateTime& selected, const QLocale& locale = QLocale());
// The 42 days from the Monday on or before the first of the selected month.
QList<QDate> monthGridDays(const QDate& selected);
QDateTime step(CalendarViewMode mode, const QDateTime& selected, int direction);

// A time of day in the locale's short form, without seconds: "9:30 AM", "09:30".
QString timeText(const QTime& time, const QLocale& locale = QLocale());
// A day and its abbreviated month in the locale's order: "Mar 14", "14. März".
QString dayText(const QDate& day, const QLocale& locale = QLocale());
// A local moment as the event sheet writes it: "Mar 14, 9:30 AM", "14. März, 09:30".
QString dayTimeText(const QDateTime& moment, const QLocale& locale = QLocale());
// A local moment as a date field writes it: the locale's short date and the time without seconds.
QString fieldText(const QDateTime& moment, const QLocale& locale = QLocale());
// "6 AM" / "9 PM" where the locale writes a 12-hour clock, else "06:00".
QString hourLabel(int hour, const QLocale& locale = QLocale());
// The first "<digits> min"; none when absent or too long for 64 bits.
std::optional<qint64> parseDurationMinutes(const std::optional<QString>& text);

} // namespace CalendarPeriod
} // namespace velmo
