#include "ui/controls/MenuPlacement.h"

#include <algorithm>

namespace velmo {

namespace {

// Where `length` starts along one axis of `room`: at `point` going forward,
// else ending at it, else as near the far edge as the margin allows.
qreal startAlong(qreal point, qreal length, qreal room, qreal margin)
{
    if (point + length <= room - margin)
        return point;
    if (point - length >= margin)
        return point - length;
    return std::max(margin, room - margin - length);
}

} // namespace

QPointF MenuPlacement::place(const QPointF& pressed, const QSizeF& menu, const QSizeF& window, qreal margin)
{
    return {startAlong(pressed.x(), menu.width(), window.width(), margin),
        startAlong(pressed.y(), menu.height(), window.height(), margin)};
}

} // namespace velmo
