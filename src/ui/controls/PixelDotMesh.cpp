#include "ui/controls/PixelDotMesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {

// Width of the fading edge, half inside and half outside the dot's radius.
constexpr float fringe = 1.0f;

struct UnitCircle {
    std::array<float, PixelDotMesh::segments> x, y;
};

const UnitCircle& unitCircle()
{
    static const UnitCircle circle = [] {
        UnitCircle c;
        for (int i = 0; i < PixelDotMesh::segments; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / PixelDotMesh::segments;
            c.x[size_t(i)] = float(std::cos(angle));
            c.y[size_t(i)] = float(std::sin(angle));
        }
        return c;
    }();
    return circle;
}

// Vertex 0 is the centre, 1..segments the solid rim, then the transparent rim.
void writeIndices(quint32* indices, quint32 first)
{
    constexpr quint32 n = PixelDotMesh::segments;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 inner = first + 1 + i, innerNext = first + 1 + (i + 1) % n;
        const quint32 outer = inner + n, outerNext = innerNext + n;
        *indices++ = first; *indices++ = inner; *indices++ = innerNext;
        *indices++ = inner; *indices++ = outer; *indices++ = outerNext;
        *indices++ = inner; *indices++ = outerNext; *indices++ = innerNext;
    }
}

void writeDot(QSGGeometry::ColoredPoint2D* v, float cx, float cy, float radius, const DotRgba& color)
{
    v[0].set(cx, cy, color.r, color.g, color.b, color.a);
    const UnitCircle& circle = unitCircle();
    const bool drawn = color.a != 0;
    const float inner = drawn ? std::max(radius - fringe / 2, 0.0f) : 0.0f;
    const float outer = drawn ? radius + fringe / 2 : 0.0f;
    for (size_t i = 0; i < PixelDotMesh::segments; ++i) {
        v[1 + i].set(cx + inner * circle.x[i], cy + inner * circle.y[i], color.r, color.g, color.b, color.a);
        v[1 + PixelDotMesh::segments + i].set(cx + outer * circle.x[i], cy + outer * circle.y[i], 0, 0, 0, 0);
    }
}

} // namespace

QSGGeometry* PixelDotMesh::create(const PixelGrid& grid)
{
    const int dots = int(grid.cells.size());
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), dots * verticesPerDot,
                                     dots * indicesPerDot, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    quint32* indices = geometry->indexDataAsUInt();
    for (int dot = 0; dot < dots; ++dot)
        writeIndices(indices + dot * indicesPerDot, quint32(dot * verticesPerDot));
    return geometry;
}

void PixelDotMesh::write(QSGGeometry& geometry, const PixelGrid& grid, const PixelDotLayout& layout,
                         const std::vector<DotRgba>& cellColors)
{
    QSGGeometry::ColoredPoint2D* vertices = geometry.vertexDataAsColoredPoint2D();
    const float radius = float(layout.dotSize / 2);
    const float spacing = float(layout.dotSpacing);
    const size_t dots = std::min(cellColors.size(), size_t(geometry.vertexCount() / verticesPerDot));
    for (size_t cell = 0; cell < dots; ++cell) {
        const float cx = float(cell % size_t(grid.gridCols)) * spacing;
        const float cy = float(cell / size_t(grid.gridCols)) * spacing;
        writeDot(vertices + cell * verticesPerDot, cx, cy, radius, cellColors[cell]);
    }
}

} // namespace velmo
