#pragma once
// Local wall-clock times on a day, as the calendar places them: a time that a
// daylight-saving gap skips becomes the next time that exists (01:30 on the
// morning clocks jump from 01:00 to 02:00 gives 02:00).
#include <QDateTime>

namespace velmo {

QDateTime wallClockTime(const QDate& day, const QTime& time);

} // namespace velmo
