#pragma once
// The strict reader of internet date-times (ISO 8601 as RFC 3339 writes them):
// a full date, "T", a time with seconds, optional fractional seconds and a zone
// ("Z" or "+hh:mm"). Date-only or zone-less text is not a date-time.
#include <QDateTime>
#include <optional>

namespace velmo {

std::optional<QDateTime> parseInternetDateTime(const QString& text);

} // namespace velmo
