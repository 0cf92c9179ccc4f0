#pragma once
// How much of the graph's links one frame draws. Every link's stroke costs
// the renderer its length in pixels; a large graph seen whole (or at its
// start, before the layout has spread it) has links whose length together
// would hold the window for a second. Past the budget a frame draws the
// selected node's links, then the shortest, until the budget is spent: the
// near structure stays, the long crossings are left out until a zoom in.
#include <QPointF>
#include <vector>

namespace velmo {

struct CanvasLink {
    QPointF a, b;                 // its ends on the canvas
    bool touchesSelection = false; // one end is the selected node
};

// The drawn links' indexes in `links`, in their given order.
std::vector<int> linksWithinBudget(const std::vector<CanvasLink>& links, double lengthBudget);

} // namespace velmo
