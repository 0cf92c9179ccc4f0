#pragma once
// Where in its cycle the pixel wave is. The phase follows the wall clock, so
// every wave with the same cycle length is in step, whenever it was shown.
#include <QDateTime>

namespace velmo {

// Seconds since 2001-01-01T00:00:00Z, the clock the wave's phase is taken from.
double secondsSinceReferenceDate(const QDateTime& time);

// (seconds modulo cycleDuration) ÷ cycleDuration, in [0, 1).
double cyclePhase(double seconds, double cycleDuration);

// A triangle over one cycle: 0 at phase 0, 1 at phase 0.5, back to 0 at 1.
double triangleWave(double phase);

} // namespace velmo
