#include "ui/controls/WheelSteps.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

namespace velmo {

qreal WheelSteps::scrolledTo(qreal from, qreal angleDeltaY, qreal pixelDeltaY, qreal top, qreal bottom)
{
    const int lines = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->wheelScrollLines() : 3;
    const qreal distance = pixelDeltaY != 0 ? pixelDeltaY : angleDeltaY / 120.0 * lines * kLineHeight;
    return std::clamp(from - distance, top, std::max(top, bottom));
}

} // namespace velmo
