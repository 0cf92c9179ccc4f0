#include "ForceQuadtree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo {

void ForceQuadtree::build(const double* xs, const double* ys, int count)
{
    m_cells.clear();
    m_leafOf.assign(std::size_t(count), -1);
    m_pending.clear();
    Pending root;
    if (!coversRoot(xs, ys, count, root))
        return;
    // Depth first, children pushed last quadrant first: cells come out in
    // visiting order.
    m_pending.push_back(root);
    m_open.clear();
    while (!m_pending.empty()) {
        const Pending range = m_pending.back();
        m_pending.pop_back();
        const int pendingBelow = int(m_pending.size());
        closeSubtrees(pendingBelow);
        const int c = addCell(range);
        m_open.push_back({c, pendingBelow});
        if (allCoincide(range))
            makeLeaf(c, range);
        else
            split(range);
    }
    closeSubtrees(-1);
    collectNewest();
}

// The root square around the points: the unit cell at the floor of the
// lower corner, doubled towards +x/+y until the upper corner lies strictly
// inside.
bool ForceQuadtree::coversRoot(const double* xs, const double* ys, int count, Pending& root)
{
    gatherPoints(xs, ys, count);
    if (m_points.empty())
        return false;
    double lx = std::numeric_limits<double>::infinity(), ly = lx, hx = -lx, hy = -lx;
    for (const Point& p : m_points) {
        lx = std::min(lx, p.x);
        hx = std::max(hx, p.x);
        ly = std::min(ly, p.y);
        hy = std::max(hy, p.y);
    }
    root = {0, int(m_points.size()), std::floor(lx), std::floor(ly), 0.0, 0.0};
    double size = 1.0;
    while (hx >= root.x0 + size || hy >= root.y0 + size)
        size *= 2.0;
    root.x1 = root.x0 + size;
    root.y1 = root.y0 + size;
    return true;
}

// The points that have a position. Where they are the last build's points,
// they keep the order it sorted them into: having barely moved since, they
// are found nearly split already.
void ForceQuadtree::gatherPoints(const double* xs, const double* ys, int count)
{
    const auto hasPosition = [xs, ys](int i) { return !std::isnan(xs[i]) && !std::isnan(ys[i]); };
    std::size_t present = 0;
    for (int i = 0; i < count; ++i)
        present += hasPosition(i);
    bool same = present == m_points.size();
    for (std::size_t k = 0; same && k < m_points.size(); ++k) {
        const int i = m_points[k].index;
        // A point past the count is not read: the arrays may end before it.
        same = i < count && hasPosition(i);
        if (same)
            m_points[k] = {xs[std::size_t(i)], ys[std::size_t(i)], i};
    }
    if (same)
        return;
    m_points.clear();
    for (int i = 0; i < count; ++i)
        if (hasPosition(i))
            m_points.push_back({xs[i], ys[i], i});
}

int ForceQuadtree::addCell(const Pending& range)
{
    m_cells.push_back({ForceVector{range.x0, range.y0}, ForceVector{range.x1, range.y1}, 0, -1, 0, -1});
    return int(m_cells.size()) - 1;
}

bool ForceQuadtree::allCoincide(const Pending& range) const
{
    const Point& first = m_points[std::size_t(range.begin)];
    for (int k = range.begin + 1; k < range.end; ++k) {
        const Point& p = m_points[std::size_t(k)];
        if (p.x != first.x || p.y != first.y)
            return false;
    }
    return true;
}

void ForceQuadtree::makeLeaf(int c, const Pending& range)
{
    int newest = -1;
    for (int k = range.begin; k < range.end; ++k) {
        const int point = m_points[std::size_t(k)].index;
        newest = std::max(newest, point);
        m_leafOf[std::size_t(point)] = c;
    }
    m_cells[std::size_t(c)].head = newest;
    m_cells[std::size_t(c)].pointCount = range.end - range.begin;
}

// Sorts the range's points into its quadrants (top before bottom, left before
// right, by the same midpoint tests as inserting them one by one) and queues
// the occupied ones.
void ForceQuadtree::split(const Pending& range)
{
    const double xm = (range.x0 + range.x1) / 2, ym = (range.y0 + range.y1) / 2;
    Point* begin = m_points.data() + range.begin;
    Point* end = m_points.data() + range.end;
    Point* bottom = std::partition(begin, end, [ym](const Point& p) { return p.y < ym; });
    Point* topRight = std::partition(begin, bottom, [xm](const Point& p) { return p.x < xm; });
    Point* bottomRight = std::partition(bottom, end, [xm](const Point& p) { return p.x < xm; });
    const Point* bounds[5] = {begin, topRight, bottom, bottomRight, end};
    for (int quadrant = 3; quadrant >= 0; --quadrant) {
        if (bounds[quadrant] == bounds[quadrant + 1])
            continue;
        Pending child = range;
        child.begin = int(bounds[quadrant] - m_points.data());
        child.end = int(bounds[quadrant + 1] - m_points.data());
        (quadrant & 1 ? child.x0 : child.x1) = xm;
        (quadrant & 2 ? child.y0 : child.y1) = ym;
        m_pending.push_back(child);
    }
}

// A cell's subtree is taken from the ranges queued above the ones that
// were pending when the cell was: once the build is back down to those, the
// next cell follows the subtree.
void ForceQuadtree::closeSubtrees(int pendingLeft)
{
    const int next = cellCount();
    while (!m_open.empty() && m_open.back().pendingBelow > pendingLeft) {
        m_cells[std::size_t(m_open.back().cell)].skip = next;
        m_open.pop_back();
    }
}

// Children come after their parent, so one backward pass sees them first.
void ForceQuadtree::collectNewest()
{
    for (int c = cellCount() - 1; c >= 0; --c) {
        if (isLeaf(c)) {
            m_cells[std::size_t(c)].newest = head(c);
            continue;
        }
        int newest = -1;
        for (int child = c + 1; child < skip(c); child = skip(child))
            newest = std::max(newest, m_cells[std::size_t(child)].newest);
        m_cells[std::size_t(c)].newest = newest;
    }
}

} // namespace velmo
