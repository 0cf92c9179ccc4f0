#include "ui/controls/WheelSteps.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace velmo {

qreal WheelSteps::scrolledTo(qreal from, qreal angleDeltaY, qreal pixelDeltaY, qreal top, qreal bottom)
{
    const int lines = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->wheelScrollLines() : 3;
    const qreal distance = pixelDeltaY != 0 ? pixelDeltaY : angleDeltaY / 120.0 * lines * kLineHeight;
    return std::clamp(from - distance, top, std::max(top, bottom));
}

bool WheelSteps::followsAfterGlide(qreal endedAt, qreal aimedAt, qreal bottomAtStart, qreal bottomNow)
{
    // A pixel of slack: the list's ends are fractional.
    const bool atTheEndNow = endedAt >= bottomNow - 1;
    const bool reachedTheEndItAimedAt = aimedAt >= bottomAtStart - 1 && std::abs(endedAt - aimedAt) <= 1;
    return atTheEndNow || reachedTheEndItAimedAt;
}

} // namespace velmo
