#include "calendar/ui/CalendarPeriod.h"

#include "calendar/CalendarWallClock.h"
#include "core/LocaleDateFormat.h"

#include <QRegularExpression>

namespace velmo {

namespace {

// The days of one month from first to last: "Mar 4–10" where the month
// comes first, "4.–10. März" where the day does.
QString dayRangeText(const QDate& first, const QDate& last, const QLocale& locale)
{
    const QString format = dayMonthFormat(locale);
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    if (month <= 0)
        return locale.toString(first, format) + QStringLiteral("\u2013") + QString::number(last.day());
    return locale.toString(first, format.left(month).trimmed()) + QStringLiteral("\u2013") + locale.toString(last, format);
}

} // namespace

QString rawValue(CalendarViewMode mode)
{
    switch (mode) {
    case CalendarViewMode::day: return QStringLiteral("Day");
    case CalendarViewMode::week: return QStringLiteral("Week");
    case CalendarViewMode::month: return QStringLiteral("Month");
    }
    return {};
}

std::optional<CalendarViewMode> calendarViewModeFromRaw(const QString& raw)
{
    for (CalendarViewMode mode : {CalendarViewMode::day, CalendarViewMode::week, CalendarViewMode::month})
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

namespace CalendarPeriod {

QDateTime startOfDay(const QDate& day)
{
    return wallClockTime(day, QTime(0, 0));
}

QDate mondayOf(const QDate& day)
{
    return day.addDays(1 - day.dayOfWeek()); // Qt: Monday 1 ... Sunday 7
}

CalendarRange dateRange(CalendarViewMode mode, const QDateTime& selected)
{
    const QDate day = selected.toLocalTime().date();
    switch (mode) {
    case CalendarViewMode::day: return {startOfDay(day), startOfDay(day.addDays(1))};
    case CalendarViewMode::week: {
        const QDate monday = mondayOf(day);
        return {startOfDay(monday), startOfDay(monday.addDays(7))};
    }
    case CalendarViewMode::month: {
        const QDate first(day.year(), day.month(), 1);
        return {startOfDay(first), startOfDay(first.addMonths(1))};
    }
    }
    return {};
}

QString headerTitle(CalendarViewMode mode, const QDateTime& selected, const QLocale& locale)
{
    const QDate day = selected.toLocalTime().date();
    switch (mode) {
    case CalendarViewMode::day: return locale.toString(day, QStringLiteral("dddd, ")) + dayText(day, locale);
    case CalendarViewMode::month: return locale.toString(day, QStringLiteral("MMMM yyyy"));
    case CalendarViewMode::week: {
        const QDate first = mondayOf(day);
        const QDate last = first.addDays(6);
        // A week across two months names both, or "Apr 29–5" would read as going backwards.
        if (last.month() != first.month())
            return dayText(first, locale) + QStringLiteral(" \u2013 ") + dayText(last, locale);
        return dayRangeText(first, last, locale);
    }
    }
    return {};
}

QList<QDate> monthGridDays(const QDate& selected)
{
    const QDate first = mondayOf(QDate(selected.year(), selected.month(), 1));
    QList<QDate> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i)
        days.append(first.addDays(i));
    return days;
}

QDateTime step(CalendarViewMode mode, const QDateTime& selected, int direction)
{
    const QDateTime local = selected.toLocalTime();
    QDate day = local.date();
    switch (mode) {
    case CalendarViewMode::day: day = day.addDays(direction); break;
    case CalendarViewMode::week: day = day.addDays(7 * direction); break;
    case CalendarViewMode::month: day = day.addMonths(direction); break;
    }
    return wallClockTime(day, local.time());
}

QString timeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, shortTimeFormat(locale));
}

QString dayText(const QDate& day, const QLocale& locale)
{
    return locale.toString(day, dayMonthFormat(locale));
}

QString dayTimeText(const QDateTime& moment, const QLocale& locale)
{
    const QDateTime local = moment.toLocalTime();
    return dayText(local.date(), locale) + QStringLiteral(", ") + timeText(local.time(), locale);
}

QString fieldText(const QDateTime& moment, const QLocale& locale)
{
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + timeText(local.time(), locale);
}

QString hourLabel(int hour, const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h12) + QLatin1Char(' ') + (hour < 12 ? locale.amText() : locale.pmText());
}

std::optional<qint64> parseDurationMinutes(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s*min"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 minutes = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(minutes) : std::nullopt;
}

} // namespace CalendarPeriod
} // namespace velmo
