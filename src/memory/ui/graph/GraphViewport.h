#pragma once
// Where the graph plane lies on the canvas and the canvas's rules over it:
// the view transform (the plane's origin sits at the canvas centre at the
// identity), the zoom step and its limits, the wheel's delta, the bowed link
// curve, which node a point names and which cards are on screen.
#include "ForceLayoutSnapshot.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace velmo {

struct GraphViewport {
    static constexpr double minScale = 0.25;
    static constexpr double maxScale = 4.0;
    static constexpr double zoomExponent = 0.005;
    static constexpr double nodeRadius = 80.0; // hit area of a node, in plane units
    static constexpr double wheelLineFactor = 4.0;

    double translationX = 0.0;
    double translationY = 0.0;
    double scale = 1.0;

    QPointF toCanvas(QPointF plane, QSizeF canvas) const;
    QPointF toPlane(QPointF point, QSizeF canvas) const;
    bool operator==(const GraphViewport&) const = default;
};

// The scale after a scroll of `delta`, or none when it would stay the same.
std::optional<double> zoomedScale(double scale, double delta);

// The vertical delta of one wheel event: the pixel delta when the device
// reports one, else 4 per line of the angle delta (120 per line).
double wheelDelta(double pixelDeltaY, double angleDeltaY);

// The control point of the link from a to b: the midpoint moved by a tenth of
// the length (at most 35) along the left-hand perpendicular.
QPointF linkControlPoint(QPointF a, QPointF b);

// The quadratic curve from a to b through the control point as `segments`
// straight pieces (segments + 1 points), appended to `out`.
void tessellateLink(QPointF a, QPointF b, int segments, std::vector<QPointF>& out);

// How many pieces a link needs on screen to look smooth.
int linkSegments(QPointF a, QPointF b);

// The bounds of the link's curve (the hull of its three points).
QRectF linkBounds(QPointF a, QPointF b);

// The index of the node nearest to the plane point within the hit radius, or -1.
int nodeAt(const ForceLayoutSnapshot& frame, QPointF plane);

// A card of `cardSize` (canvas units) centred on `centre` meets the canvas.
bool cardOnCanvas(QPointF centre, QSizeF cardSize, QSizeF canvas);

// The nodes whose cards (of `cardSize` plane units) meet the canvas, in frame order.
std::vector<int> visibleNodes(const ForceLayoutSnapshot& frame, const GraphViewport& viewport, QSizeF cardSize,
    QSizeF canvas);

// Every node's centre on the canvas, in frame order, into `out`.
void canvasCentres(const ForceLayoutSnapshot& frame, const GraphViewport& viewport, QSizeF canvas,
    std::vector<QPointF>& out);

// The nodes whose cards (of `cardSize` plane units) meet the canvas, from
// their centres on it, in their order.
std::vector<int> visibleCards(const std::vector<QPointF>& centres, const GraphViewport& viewport, QSizeF cardSize,
    QSizeF canvas);

// A link between two canvas points whose curve may meet the canvas.
bool linkOnCanvas(QPointF a, QPointF b, QSizeF canvas);

} // namespace velmo
