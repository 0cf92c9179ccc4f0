#pragma once
// A calendar day file as the calendar itself writes it, for tests that lay
// out a project's calendar. The test links the calendar's records.
#include "calendar/CalendarCodec.h"

#include <QByteArray>
#include <QDate>

namespace velmo::test {

// The day file of `day` with `count` one-hour events from 09:00 local time.
inline QByteArray calendarDayFileBytes(const QDate& day, int count)
{
    CalendarDayFile file;
    file.date = CalendarCodec::dayKey(day);
    for (int i = 0; i < count; ++i) {
        CalendarEvent event;
        event.id = QStringLiteral("evt_test%1").arg(i, 8, 10, QLatin1Char('0'));
        event.title = QStringLiteral("Event %1").arg(i + 1);
        event.start = QDateTime(day, QTime(9 + i % 8, 0)).toUTC();
        event.end = event.start.addSecs(3600);
        event.durationMinutes = 60;
        event.createdAt = event.start;
        event.updatedAt = event.start;
        file.events.append(event);
    }
    return CalendarCodec::encodeDayFile(file);
}

} // namespace velmo::test
