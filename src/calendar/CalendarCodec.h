#pragma once
// The one JSON encoding of the calendar's files, shared by every reader and
// writer. Writing: pretty-printed, keys sorted, UTC date-times with three
// fraction digits and "Z", whole minutes, absent optionals left out, unknown
// keys written back. Reading: every required key with its type, enumerations
// exactly as listed, date-times with a zone ("Z" or an offset); one fault
// anywhere makes the whole file unreadable.
#include "calendar/CalendarMeta.h"
#include "core/Result.h"
#include <QByteArray>
#include <QDate>

namespace velmo {

struct CalendarDecodeError {
    QString description;
};

namespace CalendarCodec {

Result<CalendarEvent, CalendarDecodeError> decodeEvent(const QJsonObject& object);
Result<CalendarDayFile, CalendarDecodeError> decodeDayFile(const QByteArray& bytes);
// The parsed form, read key by key: what decodeDayFile falls back on for files
// its direct reader leaves alone.
Result<CalendarDayFile, CalendarDecodeError> decodeDayObject(const QJsonObject& object);
Result<CalendarMeta, CalendarDecodeError> decodeMeta(const QByteArray& bytes);

QJsonObject encodeEvent(const CalendarEvent& event);
QByteArray encodeDayFile(const CalendarDayFile& day);
QByteArray encodeMeta(const CalendarMeta& meta);

// A date-time as the files hold it: an ISO 8601 internet date-time with a zone,
// with or without a fraction. The instant comes back in UTC.
Result<QDateTime, CalendarDecodeError> readDateTime(const QJsonValue& value);

// "yyyy-MM-dd" from the date's own numbers; empty outside the years 1 to 9999.
QString dayKey(const QDate& date);
// The day key of an instant in the machine's local time zone.
QString dayKey(const QDateTime& instant);

} // namespace CalendarCodec
} // namespace velmo
