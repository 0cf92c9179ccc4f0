#include "calendar/CalendarWallClock.h"

namespace velmo {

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

} // namespace velmo
