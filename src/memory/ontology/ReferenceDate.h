#pragma once
// Points in time inside ontology JSON: seconds, with fraction, since
// 2001-01-01 00:00:00 UTC.
#include <QDateTime>
#include <optional>

namespace velmo {

double toReferenceSeconds(const QDateTime& time);
// Absent for NaN, infinities and magnitudes no calendar date can hold.
std::optional<QDateTime> fromReferenceSeconds(double seconds);

} // namespace velmo
