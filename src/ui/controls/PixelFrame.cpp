#include "ui/controls/PixelFrame.h"

#include "ui/controls/PixelDotColor.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

std::uint8_t channel(float value)
{
    return std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

DotRgba colorOf(DotColor which, const PixelFrameColors& colors)
{
    switch (which) {
    case DotColor::none: return {};
    case DotColor::base: return colors.base;
    case DotColor::dim: return colors.dim;
    case DotColor::primary: return colors.primary;
    case DotColor::secondary: return colors.secondary;
    }
    return {};
}

RgbaComponents rgbaComponents(const QColor& color)
{
    if (!color.isValid())
        return {};
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

DotRgba premultiplied(const RgbaComponents& color)
{
    return {channel(color.r * color.a), channel(color.g * color.a), channel(color.b * color.a), channel(color.a)};
}

PixelFrameColors frameColors(const QColor& base, const QColor& dim, const NeonPalette& palette)
{
    return {premultiplied(rgbaComponents(base)), premultiplied(rgbaComponents(dim)),
            premultiplied(rgbaComponents(palette.primary)), premultiplied(rgbaComponents(palette.secondary))};
}

void colorPixelFrame(const PixelGrid& grid, const PixelFrameColors& colors, AnimMode mode,
                     const PixelFrameTime& time, std::vector<DotRgba>& cellColors)
{
    cellColors.resize(grid.cells.size());
    DotPlace place;
    place.outerRingCount = int(grid.outerRings.size());
    place.innerRingCount = int(grid.innerRings.size());
    for (size_t cell = 0; cell < grid.cells.size(); ++cell) {
        const PixelGrid::CellFacts& facts = grid.cells[cell];
        place.lit = facts.lit;
        place.outerRing = facts.outerRing;
        place.innerRing = facts.innerRing;
        cellColors[cell] = colorOf(dotColor(place, mode, time.wave, time.phase), colors);
    }
}

} // namespace velmo
