#include "ui/controls/ToolTipPlacement.h"

#include <algorithm>

namespace velmo {

namespace {

// `start` moved as little as needed for `length` to fit in [0, room].
qreal keptInside(qreal start, qreal length, qreal room)
{
    return std::max(0.0, std::min(start, room - length));
}

} // namespace

QPointF ToolTipPlacement::place(const QRectF& anchor, const QSizeF& tip, const QSizeF& window, qreal gap)
{
    const qreal centredX = keptInside(anchor.center().x() - tip.width() / 2, tip.width(), window.width());
    if (anchor.bottom() + gap + tip.height() <= window.height())
        return {centredX, anchor.bottom() + gap};
    if (anchor.top() - gap - tip.height() >= 0)
        return {centredX, anchor.top() - gap - tip.height()};
    const qreal centredY = keptInside(anchor.center().y() - tip.height() / 2, tip.height(), window.height());
    if (anchor.left() - gap - tip.width() >= 0)
        return {anchor.left() - gap - tip.width(), centredY};
    return {anchor.right() + gap, centredY};
}

} // namespace velmo
