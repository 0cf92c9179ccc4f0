#include "memory/ontology/ReferenceDate.h"

#include <QTimeZone>
#include <cmath>

namespace velmo {

namespace {
constexpr qint64 kReferenceEpochMs = 978307200000; // 2001-01-01T00:00:00Z in Unix milliseconds
constexpr double kLargestSeconds = 1e13;            // about 300,000 years either way
} // namespace

double toReferenceSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

std::optional<QDateTime> fromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > kLargestSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + kReferenceEpochMs, QTimeZone::utc());
}

} // namespace velmo
