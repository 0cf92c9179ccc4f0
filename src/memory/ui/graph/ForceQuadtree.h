#pragma once
// A point quadtree over flat arrays, rebuilt in place each tick. Cells split
// at their midpoints and the root square grows from the floor of the first
// corner in powers of two, so every cell boundary is the one a reference
// layout would use. Coincident points share one leaf as a chain, newest first.
#include <vector>

namespace velmo {

class ForceQuadtree {
public:
    struct Cell {
        int child[4] = {-1, -1, -1, -1};
        int point = -1;   // leaf: head of the point chain; internal: -1
        double x = 0.0;   // many-body: centre of strength; leaf: its point
        double y = 0.0;
        double value = 0.0; // summed strength (many-body) or largest radius (collision)
        bool isLeaf() const { return point >= 0; }
    };

    // Rebuilds the tree over points (xs[i], ys[i]); memory is reused.
    void build(const double* xs, const double* ys, int count);

    int root() const { return m_root; }
    const Cell& cell(int index) const { return m_cells[size_t(index)]; }
    Cell& cell(int index) { return m_cells[size_t(index)]; }
    int next(int point) const { return m_next[size_t(point)]; }
    double x0() const { return m_x0; }
    double y0() const { return m_y0; }
    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    int cellCount() const { return int(m_cells.size()); }

private:
    int newCell();
    void add(int point, const double* xs, const double* ys);

    std::vector<Cell> m_cells;
    std::vector<int> m_next;
    int m_root = -1;
    double m_x0 = 0.0, m_y0 = 0.0, m_x1 = 0.0, m_y1 = 0.0;
};

} // namespace velmo
