#pragma once
// The pixel wave's cycle count: each cycle brings the next animation and the
// next palette, and nothing moves on while the wave is not animating.
#include "ui/controls/AnimMode.h"
#include "ui/controls/NeonPalette.h"

namespace velmo {

struct PixelWaveCycle {
    int cycleIndex = 0;
    AnimMode mode = AnimMode::outerPulse;

    // One cycle has passed.
    void advance(bool animating);
    // This cycle's palette from a non-empty list.
    const NeonPalette& palette(const QList<NeonPalette>& palettes) const;
};

} // namespace velmo
