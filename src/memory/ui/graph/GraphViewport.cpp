#include "GraphViewport.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {
constexpr double bendShare = 0.1;
constexpr double bendMax = 35.0;
constexpr double wheelLine = 120.0;
} // namespace

QPointF GraphViewport::toCanvas(QPointF plane, QSizeF canvas) const
{
    return {canvas.width() / 2 + translationX + plane.x() * scale,
        canvas.height() / 2 + translationY + plane.y() * scale};
}

QPointF GraphViewport::toPlane(QPointF point, QSizeF canvas) const
{
    return {(point.x() - canvas.width() / 2 - translationX) / scale,
        (point.y() - canvas.height() / 2 - translationY) / scale};
}

std::optional<double> zoomedScale(double scale, double delta)
{
    const double next = std::max(std::min(std::exp(GraphViewport::zoomExponent * delta) * scale,
                                     GraphViewport::maxScale),
        GraphViewport::minScale);
    if (next == scale)
        return std::nullopt;
    return next;
}

double wheelDelta(double pixelDeltaY, double angleDeltaY)
{
    if (pixelDeltaY != 0.0)
        return pixelDeltaY;
    return angleDeltaY / wheelLine * GraphViewport::wheelLineFactor;
}

QPointF linkControlPoint(QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length = std::max(std::hypot(dx, dy), 1.0);
    const double bend = std::min(bendShare * length, bendMax);
    return {(a.x() + b.x()) / 2 + bend * (-dy / length), (a.y() + b.y()) / 2 + bend * (dx / length)};
}

void tessellateLink(QPointF a, QPointF b, int segments, std::vector<QPointF>& out)
{
    const QPointF c = linkControlPoint(a, b);
    segments = std::max(segments, 1);
    for (int i = 0; i <= segments; ++i) {
        const double t = double(i) / segments;
        const double u = 1.0 - t;
        out.push_back(u * u * a + 2 * u * t * c + t * t * b);
    }
}

int linkSegments(QPointF a, QPointF b)
{
    // One piece per 24 units of length, between 1 and 12.
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    return std::clamp(int(length / 24.0), 1, 12);
}

QRectF linkBounds(QPointF a, QPointF b)
{
    const QPointF c = linkControlPoint(a, b);
    const double left = std::min({a.x(), b.x(), c.x()});
    const double top = std::min({a.y(), b.y(), c.y()});
    return {left, top, std::max({a.x(), b.x(), c.x()}) - left, std::max({a.y(), b.y(), c.y()}) - top};
}

int nodeAt(const ForceLayoutSnapshot& frame, QPointF plane)
{
    int best = -1;
    double bestDistance = GraphViewport::nodeRadius * GraphViewport::nodeRadius;
    const std::size_t n = std::min(frame.x.size(), frame.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = frame.x[i] - plane.x();
        const double dy = frame.y[i] - plane.y();
        const double d = dx * dx + dy * dy;
        if (d <= bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

bool cardOnCanvas(QPointF centre, QSizeF cardSize, QSizeF canvas)
{
    const QRectF card(centre.x() - cardSize.width() / 2, centre.y() - cardSize.height() / 2, cardSize.width(),
        cardSize.height());
    return card.intersects(QRectF(QPointF(0, 0), canvas));
}

std::vector<int> visibleNodes(const ForceLayoutSnapshot& frame, const GraphViewport& viewport, QSizeF cardSize,
    QSizeF canvas)
{
    std::vector<QPointF> centres;
    canvasCentres(frame, viewport, canvas, centres);
    return visibleCards(centres, viewport, cardSize, canvas);
}

void canvasCentres(const ForceLayoutSnapshot& frame, const GraphViewport& viewport, QSizeF canvas,
    std::vector<QPointF>& out)
{
    const std::size_t n = std::min(frame.x.size(), frame.y.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = viewport.toCanvas({frame.x[i], frame.y[i]}, canvas);
}

std::vector<int> visibleCards(const std::vector<QPointF>& centres, const GraphViewport& viewport, QSizeF cardSize,
    QSizeF canvas)
{
    std::vector<int> shown;
    const QSizeF onCanvas = cardSize * viewport.scale;
    for (std::size_t i = 0; i < centres.size(); ++i)
        if (cardOnCanvas(centres[i], onCanvas, canvas))
            shown.push_back(int(i));
    return shown;
}

bool linkOnCanvas(QPointF a, QPointF b, QSizeF canvas)
{
    // The curve leaves the line between its ends by at most a tenth of its
    // length (which |dx| + |dy| bounds) and at most bendMax: a link whose
    // ends' box, widened by that and the stroke with a unit to spare, misses
    // the canvas is off it, found without the curve's square root.
    const double reach = std::min(bendShare * (std::abs(b.x() - a.x()) + std::abs(b.y() - a.y())), bendMax) + 3;
    if (std::max(a.x(), b.x()) + reach < 0 || std::min(a.x(), b.x()) - reach > canvas.width()
        || std::max(a.y(), b.y()) + reach < 0 || std::min(a.y(), b.y()) - reach > canvas.height())
        return false;
    // Widened by the stroke so a link along an edge still counts.
    return linkBounds(a, b).adjusted(-2, -2, 2, 2).intersects(QRectF(QPointF(0, 0), canvas));
}

} // namespace velmo
