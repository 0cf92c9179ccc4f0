#pragma once
// Which colour one dot of the pixel wave takes in a frame, by the dot's place
// in the picture (lit, outline ring, outer ring), the animation and the time.
#include "ui/controls/AnimMode.h"
#include "ui/controls/PixelGrid.h"

namespace velmo {

// One of the frame's four colours, or none: the dot is not drawn.
enum class DotColor { none, base, dim, primary, secondary };

// Where a cell sits: lit or not, the first outer and inner ring holding it
// (-1 for none) and how many rings of each kind the picture has.
struct DotPlace {
    bool lit = false;
    int outerRing = -1;
    int innerRing = -1;
    int outerRingCount = 0;
    int innerRingCount = 0;
};

// `wave` is the triangle wave in [0, 1], `phase` the cycle phase in [0, 1).
DotColor dotColor(const DotPlace& place, AnimMode mode, double wave, double phase);

// The same for one cell of `grid`.
DotColor dotColor(const PixelGrid& grid, PixelCell cell, bool lit, AnimMode mode, double wave, double phase);

} // namespace velmo
