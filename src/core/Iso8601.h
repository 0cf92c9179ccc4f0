#pragma once
// ISO 8601 internet date-times ("2024-05-01T12:00:00Z"), read strictly and
// written in UTC. Qt's own ISO parser also takes a date alone or a time
// without a zone, which peers' texts must not get away with.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace velmo {

enum class IsoFraction { refused, allowed };

// Full date, "T", hours, minutes and seconds, an optional fraction of a second
// (only when `fraction` allows it; digits past milliseconds are cut off) and a
// zone: "Z" or a signed hh:mm offset. Impossible dates and times (February 30,
// 24:00, a leap second 23:59:60) do not read. The instant comes back in UTC.
std::optional<QDateTime> readIsoDateTime(QStringView text, IsoFraction fraction);

// The store's own form, "2024-05-01T12:00:00.000Z", read without a general
// parser (the store reads one per row and column). Nothing for any other text
// or an impossible date or time.
std::optional<QDateTime> readStoredDateTime(QStringView text);
std::optional<QDateTime> readStoredDateTime(QByteArrayView utf8);

// "2024-05-01T12:00:00.000Z": UTC, exactly three fraction digits. Stored dates
// in this form sort as text in time order. Empty for an invalid date.
QString isoDateTimeText(const QDateTime& date);

// "2024-05-01T12:00:00Z": UTC to the whole second (a fraction is cut off), the
// form peers and files expect when they read dates without fractions. Empty
// for an invalid date.
QString isoDateTimeTextWholeSeconds(const QDateTime& date);
// The same text appended to `out` (its characters are all ASCII), without a
// string of its own.
void appendIsoDateTimeTextWholeSeconds(QByteArray& out, const QDateTime& date);

} // namespace velmo
