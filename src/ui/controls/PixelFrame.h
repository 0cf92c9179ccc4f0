#pragma once
// One frame of the pixel wave as colours: the per-frame pass that turns the
// prepared grid, the animation and the time into one colour per cell. It needs
// no window, so tests and the benchmark run it as the item does.
#include "ui/controls/AnimMode.h"
#include "ui/controls/NeonPalette.h"
#include "ui/controls/PixelDotColor.h"
#include "ui/controls/PixelGrid.h"

#include <QColor>
#include <cstdint>
#include <vector>

namespace velmo {

// A colour as the scene graph's vertex colours take it: 8-bit sRGB channels,
// premultiplied by alpha. All zero draws nothing.
struct DotRgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const DotRgba&, const DotRgba&) = default;
};

// Red, green, blue and alpha in sRGB, 0..1; a colour that cannot be converted
// (an invalid one) counts as opaque white.
struct RgbaComponents {
    float r = 1, g = 1, b = 1, a = 1;
};
RgbaComponents rgbaComponents(const QColor& color);
DotRgba premultiplied(const RgbaComponents& color);

// The four colours a frame draws with.
struct PixelFrameColors {
    DotRgba base, dim, primary, secondary;
};
PixelFrameColors frameColors(const QColor& base, const QColor& dim, const NeonPalette& palette);
// The prepared colour that `which` names; transparent for none.
DotRgba colorOf(DotColor which, const PixelFrameColors& colors);

struct PixelFrameTime {
    double wave = 0;
    double phase = 0;
};

// One colour per cell of the grid, row by row; none gives transparent.
void colorPixelFrame(const PixelGrid& grid, const PixelFrameColors& colors, AnimMode mode,
                     const PixelFrameTime& time, std::vector<DotRgba>& cellColors);

} // namespace velmo
