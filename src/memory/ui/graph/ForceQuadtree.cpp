#include "ForceQuadtree.h"

#include <cmath>
#include <limits>

namespace velmo {

int ForceQuadtree::newCell()
{
    m_cells.emplace_back();
    return int(m_cells.size()) - 1;
}

void ForceQuadtree::build(const double* xs, const double* ys, int count)
{
    m_cells.clear();
    m_next.assign(size_t(count), -1);
    m_root = -1;
    double lx = std::numeric_limits<double>::infinity(), ly = lx, hx = -lx, hy = -lx;
    for (int i = 0; i < count; ++i) {
        if (std::isnan(xs[i]) || std::isnan(ys[i]))
            continue;
        lx = std::min(lx, xs[i]);
        hx = std::max(hx, xs[i]);
        ly = std::min(ly, ys[i]);
        hy = std::max(hy, ys[i]);
    }
    if (lx > hx || ly > hy)
        return;
    // The root square starts as the unit cell at the floor of the lower corner
    // and doubles towards +x/+y until the upper corner lies strictly inside.
    m_x0 = std::floor(lx);
    m_y0 = std::floor(ly);
    double size = 1.0;
    while (hx >= m_x0 + size || hy >= m_y0 + size)
        size *= 2.0;
    m_x1 = m_x0 + size;
    m_y1 = m_y0 + size;
    for (int i = 0; i < count; ++i)
        if (!std::isnan(xs[i]) && !std::isnan(ys[i]))
            add(i, xs, ys);
}

void ForceQuadtree::add(int point, const double* xs, const double* ys)
{
    const double x = xs[point], y = ys[point];
    if (m_root < 0) {
        m_root = newCell();
        m_cells[size_t(m_root)].point = point;
        return;
    }
    double x0 = m_x0, y0 = m_y0, x1 = m_x1, y1 = m_y1;
    int node = m_root, parent = -1, slot = 0;
    while (!m_cells[size_t(node)].isLeaf()) {
        const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
        const bool right = x >= xm, bottom = y >= ym;
        (right ? x0 : x1) = xm;
        (bottom ? y0 : y1) = ym;
        parent = node;
        slot = int(bottom) << 1 | int(right);
        node = m_cells[size_t(parent)].child[slot];
        if (node < 0) {
            const int leaf = newCell();
            m_cells[size_t(leaf)].point = point;
            m_cells[size_t(parent)].child[slot] = leaf;
            return;
        }
    }
    const int other = m_cells[size_t(node)].point;
    const double xp = xs[other], yp = ys[other];
    if (x == xp && y == yp) { // same spot: the new point heads the chain
        m_next[size_t(point)] = other;
        m_cells[size_t(node)].point = point;
        return;
    }
    // Split until the two points fall into different quadrants.
    const int existing = node;
    int i = 0, j = 0;
    do {
        const int inner = newCell();
        if (parent < 0)
            m_root = inner;
        else
            m_cells[size_t(parent)].child[slot] = inner;
        parent = inner;
        const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
        const bool right = x >= xm, bottom = y >= ym;
        (right ? x0 : x1) = xm;
        (bottom ? y0 : y1) = ym;
        i = int(bottom) << 1 | int(right);
        j = int(yp >= ym) << 1 | int(xp >= xm);
        slot = i;
    } while (i == j);
    const int leaf = newCell();
    m_cells[size_t(leaf)].point = point;
    m_cells[size_t(parent)].child[j] = existing;
    m_cells[size_t(parent)].child[i] = leaf;
}

} // namespace velmo
