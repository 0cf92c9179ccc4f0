#include "ui/controls/PixelWaveCycle.h"

namespace velmo {

void PixelWaveCycle::advance(bool animating)
{
    if (!animating)
        return;
    ++cycleIndex;
    mode = allAnimModes[size_t(cycleIndex) % allAnimModes.size()];
}

const NeonPalette& PixelWaveCycle::palette(const QList<NeonPalette>& palettes) const
{
    return palettes[cycleIndex % palettes.size()];
}

} // namespace velmo
