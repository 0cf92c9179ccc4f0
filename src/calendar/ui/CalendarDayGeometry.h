#pragma once
// Where a day column's blocks go: the hour range grows from 6–22 to the
// earliest start and latest end shown, overlapping blocks share the width side
// by side, and a click's height gives a wall-clock time on the day.
#include "calendar/CalendarEvent.h"

#include <QDate>
#include <QList>

namespace velmo {

struct CalendarHourRange {
    int startHour = 6;
    int endHour = 22; // excluded
    int rows() const { return endHour - startHour; }
};

struct CalendarBlock {
    int index = 0;     // into the events given
    double y = 0;      // from the grid's top
    double height = 0;
    int column = 0;    // side-by-side slot among overlapping blocks
    int columns = 1;
};

namespace CalendarDayGeometry {

CalendarHourRange hourRange(const QList<CalendarEvent>& events, const QDate& day);
QList<CalendarBlock> layout(const QList<CalendarEvent>& events, const QDate& day, const CalendarHourRange& range,
                            double hourHeight, double minHeight);
// The time y points below the range's first hour line on the day (DST gaps take the next time).
QDateTime timeAt(double y, const QDate& day, const CalendarHourRange& range, double hourHeight);

} // namespace CalendarDayGeometry
} // namespace velmo
