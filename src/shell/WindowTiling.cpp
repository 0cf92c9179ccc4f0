#include "shell/WindowTiling.h"

#include <algorithm>
#include <cmath>

namespace velmo {

bool framesMatch(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) <= kFrameTolerance && std::abs(a.y() - b.y()) <= kFrameTolerance
        && std::abs(a.width() - b.width()) <= kFrameTolerance && std::abs(a.height() - b.height()) <= kFrameTolerance;
}

std::optional<SnapSide> snapSide(const QRectF& frame, const QRectF& visible)
{
    const double half = visible.width() / 2;
    if (framesMatch(frame, QRectF(visible.left(), visible.top(), half, visible.height())))
        return SnapSide::left;
    if (framesMatch(frame, QRectF(visible.center().x(), visible.top(), half, visible.height())))
        return SnapSide::right;
    return std::nullopt;
}

std::optional<QRectF> targetFrame(SnapSide side, const QRectF& visible, const QList<QRectF>& panels)
{
    const double mid = visible.center().x();
    std::optional<double> edge;
    for (const QRectF& panel : panels) {
        if (side == SnapSide::left && panel.left() < mid)
            edge = std::min(edge.value_or(panel.left()), panel.left());
        if (side == SnapSide::right && panel.right() > mid)
            edge = std::max(edge.value_or(panel.right()), panel.right());
    }
    if (!edge)
        return std::nullopt;
    if (side == SnapSide::left && *edge > visible.left())
        return QRectF(visible.left(), visible.top(), *edge - visible.left(), visible.height());
    if (side == SnapSide::right && *edge < visible.right())
        return QRectF(*edge, visible.top(), visible.right() - *edge, visible.height());
    return std::nullopt;
}

QString describeFrame(const QRectF& frame)
{
    return QStringLiteral("(x:%1 y:%2 w:%3 h:%4)")
        .arg(qRound64(frame.x()))
        .arg(qRound64(frame.y()))
        .arg(qRound64(frame.width()))
        .arg(qRound64(frame.height()));
}

QString snapSideName(SnapSide side)
{
    return side == SnapSide::left ? QStringLiteral("left-half") : QStringLiteral("right-half");
}

} // namespace velmo
