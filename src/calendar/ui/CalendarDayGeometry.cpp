#include "calendar/ui/CalendarDayGeometry.h"

#include "calendar/CalendarWallClock.h"

#include <algorithm>
#include <cmath>

namespace velmo {
namespace CalendarDayGeometry {

namespace {
double minutesInto(const QDateTime& instant, const QDate& day)
{
    const QDateTime local = instant.toLocalTime();
    if (local.date() < day)
        return 0;
    if (local.date() > day)
        return 24 * 60;
    return local.time().hour() * 60 + local.time().minute();
}
} // namespace

CalendarHourRange hourRange(const QList<CalendarEvent>& events, const QDate& day)
{
    CalendarHourRange range;
    for (const CalendarEvent& event : events) {
        const double start = minutesInto(event.start, day);
        const double end = std::max(start, minutesInto(event.end, day));
        range.startHour = std::min(range.startHour, int(start / 60));
        range.endHour = std::max(range.endHour, std::min(24, int(std::ceil(end / 60.0))));
    }
    return range;
}

QList<CalendarBlock> layout(const QList<CalendarEvent>& events, const QDate& day, const CalendarHourRange& range,
                            double hourHeight, double minHeight)
{
    QList<CalendarBlock> blocks;
    QList<double> columnEnds; // bottom of the last block in each slot of the current cluster
    int clusterStart = 0;
    double clusterBottom = -1;
    for (int i = 0; i < events.size(); ++i) {
        const double y = (minutesInto(events[i].start, day) / 60.0 - range.startHour) * hourHeight;
        const double height = std::max(minHeight, events[i].durationMinutes / 60.0 * hourHeight);
        if (y >= clusterBottom) { // a new run of overlapping blocks
            for (int k = clusterStart; k < blocks.size(); ++k)
                blocks[k].columns = int(columnEnds.size());
            columnEnds.clear();
            clusterStart = int(blocks.size());
        }
        int column = 0;
        while (column < columnEnds.size() && columnEnds[column] > y)
            ++column;
        if (column == columnEnds.size())
            columnEnds.append(0);
        columnEnds[column] = y + height;
        clusterBottom = std::max(clusterBottom, y + height);
        blocks.append({i, y, height, column, 1});
    }
    for (int k = clusterStart; k < blocks.size(); ++k)
        blocks[k].columns = std::max<int>(1, int(columnEnds.size()));
    return blocks;
}

QDateTime timeAt(double y, const QDate& day, const CalendarHourRange& range, double hourHeight)
{
    y = std::max(0.0, y);
    const int hour = std::min(23, int(y / hourHeight) + range.startHour);
    const int minute = std::min(59, int(std::fmod(y, hourHeight) / hourHeight * 60));
    return wallClockTime(day, QTime(hour, minute));
}

} // namespace CalendarDayGeometry
} // namespace velmo
