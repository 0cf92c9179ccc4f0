#pragma once
// A point quadtree over flat arrays, rebuilt in place each tick. Cells split
// at their midpoints and the root square grows from the floor of the first
// corner in powers of two, so every cell boundary is the one a reference
// layout would use. Coincident points share one leaf, headed by the newest.
//
// Cells are stored in visiting order: a cell, then its children in quadrant
// order, each followed by its own subtree. A walk goes on to c + 1 to descend
// into cell c and jumps to skip(c) to pass over it, so it needs no stack, and
// the cells are one array the walk reads front to back.
#include "ForceVector.h"

#include <cstddef>
#include <vector>

namespace velmo {

class ForceQuadtree {
public:
    // Rebuilds the tree over points (xs[i], ys[i]); memory is reused.
    void build(const double* xs, const double* ys, int count);

    int cellCount() const { return int(m_cells.size()); }
    // The first cell after c's subtree.
    int skip(int c) const { return m_cells[std::size_t(c)].skip; }
    // A leaf's newest point; -1 for a cell with children.
    int head(int c) const { return m_cells[std::size_t(c)].head; }
    bool isLeaf(int c) const { return head(c) >= 0; }
    // How many coincident points a leaf holds.
    int pointCount(int c) const { return m_cells[std::size_t(c)].pointCount; }
    // The newest point anywhere under c.
    int newest(int c) const { return m_cells[std::size_t(c)].newest; }
    // The leaf holding a point, -1 for a point left out (NaN position).
    int leafOf(int point) const { return m_leafOf[std::size_t(point)]; }
    // The points with a position, in the order of their leaves.
    int placedCount() const { return int(m_points.size()); }
    int placedPoint(int k) const { return m_points[std::size_t(k)].index; }
    // A cell's corners: (x0, y0) and (x1, y1).
    const ForceVector& lower(int c) const { return m_cells[std::size_t(c)].lower; }
    const ForceVector& upper(int c) const { return m_cells[std::size_t(c)].upper; }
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

    // A cell's fields side by side: a walk reads them together.
    struct Cell {
        ForceVector lower, upper;
        int skip, head, pointCount, newest;
    };
    std::vector<Cell> m_cells;
    std::vector<int> m_leafOf;
    std::vector<Point> m_points;
    std::vector<Pending> m_pending;
    std::vector<OpenCell> m_open; // cells whose subtree is still being built
};

} // namespace velmo
