#pragma once
// A point quadtree over flat arrays, rebuilt in place each tick. Cells split
// at their midpoints and the root square grows from the floor of the first
// corner in powers of two, so every cell boundary is the one a reference
// layout would use. Coincident points share one leaf, headed by the newest.
//
// Cells are stored in visiting order: a cell, then its children in quadrant
// order, each followed by its own subtree. A walk goes on to c + 1 to descend
// into cell c and jumps to skip(c) to pass over it, so it needs no stack, and
// each field is one array the walk reads front to back.
#include "ForceVector.h"

#include <cstddef>
#include <vector>

namespace velmo {

class ForceQuadtree {
public:
    // Rebuilds the tree over points (xs[i], ys[i]); memory is reused.
    void build(const double* xs, const double* ys, int count);

    int cellCount() const { return int(m_skip.size()); }
    // The first cell after c's subtree.
    int skip(int c) const { return m_skip[std::size_t(c)]; }
    // A leaf's newest point; -1 for a cell with children.
    int head(int c) const { return m_head[std::size_t(c)]; }
    bool isLeaf(int c) const { return head(c) >= 0; }
    // How many coincident points a leaf holds.
    int pointCount(int c) const { return m_pointCount[std::size_t(c)]; }
    // The newest point anywhere under c.
    int newest(int c) const { return m_newest[std::size_t(c)]; }
    // The leaf holding a point, -1 for a point left out (NaN position).
    int leafOf(int point) const { return m_leafOf[std::size_t(point)]; }
    // The points with a position, in the order of their leaves.
    int placedCount() const { return int(m_points.size()); }
    int placedPoint(int k) const { return m_points[std::size_t(k)].index; }
    // A cell's corners: (x0, y0) and (x1, y1).
    const ForceVector& lower(int c) const { return m_lower[std::size_t(c)]; }
    const ForceVector& upper(int c) const { return m_upper[std::size_t(c)]; }
    double width(int c) const { return upper(c)[0] - lower(c)[0]; }

private:
    struct Point { double x, y; int index; };
    struct Pending { int begin, end; double x0, y0, x1, y1; };
    struct OpenCell { int cell, pendingBelow; };

    bool coversRoot(const double* xs, const double* ys, int count, Pending& root);
    void gatherPoints(const double* xs, const double* ys, int count);
    int addCell(const Pending& range);
    bool allCoincide(const Pending& range) const;
    void makeLeaf(int c, const Pending& range);
    void split(const Pending& range);
    void closeSubtrees(int pendingLeft);
    void collectNewest();

    std::vector<int> m_skip, m_head, m_pointCount, m_newest;
    std::vector<ForceVector> m_lower, m_upper;
    std::vector<int> m_leafOf;
    std::vector<Point> m_points;
    std::vector<Pending> m_pending;
    std::vector<OpenCell> m_open; // cells whose subtree is still being built
};

} // namespace velmo
