#pragma once
// Local wall-clock times on a day, as the calendar places them: a time that a
// daylight-saving gap skips becomes the next time that exists (01:30 on the
// morning clocks jump from 01:00 to 02:00 gives 02:00).
#include <QDateTime>

namespace velmo {

QDateTime wallClockTime(const QDate& day, const QTime& time);

// The first local instant of each of `days` days from `first`, and of the day
// after the last, in msecs since the epoch.
QList<qint64> localDayStarts(const QDate& first, int days);

} // namespace velmo
