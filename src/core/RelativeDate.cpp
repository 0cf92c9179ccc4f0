#include "core/RelativeDate.h"

#include "core/Plural.h"

#include <QLocale>
#include <QTimeZone>

namespace velmo {

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kWeek = 7 * kDay;

enum class RelativeUnit { minute, hour, day };

// "5m", "3h", "2d".
QString abbreviatedAmount(qint64 count, RelativeUnit unit)
{
    static constexpr char16_t letters[] = {u'm', u'h', u'd'};
    return QString::number(count) + QChar(letters[int(unit)]);
}

// "1 minute", "3 hours"; one day is "yesterday" or "tomorrow" instead.
QString namedAmount(qint64 count, RelativeUnit unit)
{
    static const char* const nouns[] = {"minute", "hour", "day"};
    return countedNoun(count, QLatin1String(nouns[int(unit)]));
}

QString relativeAmount(qint64 count, RelativeUnit unit, bool past, RelativeDateStyle style)
{
    if (style == RelativeDateStyle::named && unit == RelativeUnit::day && count == 1)
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    const QString amount = style == RelativeDateStyle::abbreviated ? abbreviatedAmount(count, unit)
                                                                   : namedAmount(count, unit);
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString calendarDate(const QDateTime& date, const QDateTime& now)
{
    const QDate day = date.toTimeZone(now.timeZone()).date();
    const QDate today = now.date();
    const QString format = day.year() == today.year() ? QStringLiteral("MMM d") : QStringLiteral("MMM d, yyyy");
    return QLocale::c().toString(day, format); // English month names, whatever the system locale
}

} // namespace

QString relativeDateText(const QDateTime& date, const QDateTime& now, RelativeDateStyle style)
{
    if (!date.isValid() || !now.isValid())
        return {};
    const qint64 secondsAgo = date.msecsTo(now) / 1000;
    const bool past = secondsAgo >= 0;
    const qint64 distance = past ? secondsAgo : -secondsAgo;
    if (distance < kMinute)
        return QStringLiteral("just now");
    if (distance < kHour)
        return relativeAmount(distance / kMinute, RelativeUnit::minute, past, style);
    if (distance < kDay)
        return relativeAmount(distance / kHour, RelativeUnit::hour, past, style);
    if (distance < kWeek)
        return relativeAmount(distance / kDay, RelativeUnit::day, past, style);
    return calendarDate(date, now);
}

} // namespace velmo
