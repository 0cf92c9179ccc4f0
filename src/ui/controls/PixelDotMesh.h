#pragma once
// The pixel wave's dots as one triangle mesh with per-vertex colours: every
// cell of the grid has a small polygon, filled with the cell's colour and
// edged by a fringe that fades to transparent so the dots look antialiased.
// Positions and indices depend only on the layout; the colours change per frame.
#include "ui/controls/PixelFrame.h"
#include "ui/controls/PixelGrid.h"

#include <QSGGeometry>

namespace velmo {

struct PixelDotLayout {
    double dotSize = 0;
    double dotSpacing = 0;
    friend bool operator==(const PixelDotLayout&, const PixelDotLayout&) = default;
};

class PixelDotMesh {
public:
    static constexpr int segments = 12;
    static constexpr int verticesPerDot = 1 + 2 * segments;
    static constexpr int indicesPerDot = 3 * segments + 6 * segments;

    // A geometry for every cell of the grid, with its indices written.
    static QSGGeometry* create(const PixelGrid& grid);
    // Writes each cell's dot, centred at (col × spacing, row × spacing), in its
    // colour; a transparent cell collapses to its centre and covers nothing.
    static void write(QSGGeometry& geometry, const PixelGrid& grid, const PixelDotLayout& layout,
                      const std::vector<DotRgba>& cellColors);
};

} // namespace velmo
