#include "calendar/CalendarWallClock.h"

#include <ctime>

namespace velmo {

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

QDate localDateOf(time_t secs, std::tm& local)
{
    if (!localtime_r(&secs, &local))
        return {};
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Whether `at` is the first local instant of `day`: midnight on that day,
// with the instant before on an earlier day. Read through localtime_r, which
// uses the zone rules the last conversion loaded; a Qt conversion from local
// time reloads them and asks the file system each time.
bool beginsLocalDay(qint64 at, const QDate& day)
{
    if (at % 1000 != 0)
        return false;
    const time_t secs = time_t(at / 1000);
    std::tm local{}, before{};
    return localDateOf(secs, local) == day && local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0
        && localDateOf(secs - 1, before) < day;
}

} // namespace

QDateTime wallClockTime(const QDate& day, const QTime& time)
{
    QDateTime candidate(day, time);
    if (candidate.isValid() && candidate.time() == time)
        return candidate;
    // Inside a gap: walk forward a minute at a time to the first time that
    // exists (gaps are at most a few hours long).
    const QDateTime wanted(day, time, Qt::UTC);
    for (int minutes = 1; minutes <= 24 * 60; ++minutes) {
        const QDateTime local = wanted.addSecs(minutes * 60);
        QDateTime next(local.date(), local.time());
        if (next.isValid() && next.time() == local.time())
            return next;
    }
    return candidate;
}

QList<qint64> localDayStarts(const QDate& first, int days)
{
    QList<qint64> starts;
    starts.reserve(days + 1);
    qint64 start = first.startOfDay().toMSecsSinceEpoch();
    starts.append(start);
    for (int i = 1; i <= days; ++i) {
        // Most days are 24 hours long; a day a transition shortens or
        // lengthens is found the long way.
        const QDate day = first.addDays(i);
        start = beginsLocalDay(start + kDayMs, day) ? start + kDayMs : day.startOfDay().toMSecsSinceEpoch();
        starts.append(start);
    }
    return starts;
}

} // namespace velmo
