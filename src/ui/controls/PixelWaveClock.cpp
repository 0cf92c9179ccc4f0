#include "ui/controls/PixelWaveClock.h"

#include <cmath>

namespace velmo {

namespace {
// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMSecs = 978307200000;
} // namespace

double secondsSinceReferenceDate(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

double cyclePhase(double seconds, double cycleDuration)
{
    double phase = std::fmod(seconds, cycleDuration) / cycleDuration;
    // fmod keeps the sign of a time before the reference date.
    if (phase < 0)
        phase += 1.0;
    return phase < 1.0 ? phase : 0.0;
}

double triangleWave(double phase)
{
    return phase < 0.5 ? 2.0 * phase : 2.0 * (1.0 - phase);
}

} // namespace velmo
