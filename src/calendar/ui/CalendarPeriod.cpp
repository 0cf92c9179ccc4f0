#include "calendar/ui/CalendarPeriod.h"

#include "calendar/CalendarWallClock.h"

#include <QRegularExpression>

namespace velmo {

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
    case CalendarViewMode::day: return locale.toString(day, QStringLiteral("dddd, MMM d"));
    case CalendarViewMode::month: return locale.toString(day, QStringLiteral("MMMM yyyy"));
    case CalendarViewMode::week: {
        const QDate first = mondayOf(day);
        const QDate last = first.addDays(6);
        const QString head = locale.toString(first, QStringLiteral("MMM d"));
        // A week across two months names both, or "Apr 29–5" would read as going backwards.
        if (last.month() != first.month())
            return head + QStringLiteral(" \u2013 ") + locale.toString(last, QStringLiteral("MMM d"));
        return head + QStringLiteral("\u2013") + QString::number(last.day());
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

QString hourLabel(int hour, const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h12) + QLatin1Char(' ') + (hour < 12 ? locale.amText() : locale.pmText());
}

std::optional<std::pair<int, int>> parseTriggerTime(const QString& trigger)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d{1,2}):(\\d{2})(?:\\s*([AaPp])\\.?[Mm]\\b)?"));
    const QRegularExpressionMatch match = pattern.match(trigger);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const QString half = match.captured(3).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == QLatin1String("p") ? 12 : 0);
    }
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return std::make_pair(hour, minute);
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
