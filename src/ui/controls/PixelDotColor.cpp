#include "ui/controls/PixelDotColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {

// The ring the wave is at: the whole part of ringCount × wave, kept on a ring.
int waveRing(int ringCount, double wave)
{
    return std::clamp(int(std::floor(ringCount * wave)), 0, ringCount - 1);
}

// primary on the wave's ring, secondary on the rings beside it, `otherwise` elsewhere.
DotColor pulse(int ring, int ringCount, double wave, DotColor otherwise)
{
    if (ring < 0 || ringCount == 0)
        return otherwise;
    const int w = waveRing(ringCount, wave);
    if (ring == w)
        return DotColor::primary;
    if (ring == w - 1 || ring == w + 1)
        return DotColor::secondary;
    return otherwise;
}

DotColor alternating(int ring)
{
    return ring % 2 == 0 ? DotColor::primary : DotColor::secondary;
}

DotColor negative(const DotPlace& place, double wave)
{
    if (place.lit) {
        const bool onWave = place.innerRing >= 0 && place.innerRing == waveRing(place.innerRingCount, wave);
        return onWave ? DotColor::secondary : DotColor::dim;
    }
    return place.outerRing >= 0 ? alternating(place.outerRing) : DotColor::none;
}

// Twice per cycle the colour moves from the outline (b high) to the rings
// around the picture (b low).
DotColor breathe(const DotPlace& place, double phase)
{
    const double b = (std::sin(4.0 * std::numbers::pi * phase) + 1.0) / 2.0;
    if (place.lit)
        return b > 0.5 && place.innerRing >= 0 ? alternating(place.innerRing) : DotColor::base;
    if (b >= 0.5 || place.outerRing < 0)
        return DotColor::none;
    return alternating(place.outerRing);
}

} // namespace

DotColor dotColor(const DotPlace& place, AnimMode mode, double wave, double phase)
{
    switch (mode) {
    case AnimMode::outerPulse:
        return place.lit ? DotColor::base : pulse(place.outerRing, place.outerRingCount, wave, DotColor::none);
    case AnimMode::innerPulse:
        return place.lit ? pulse(place.innerRing, place.innerRingCount, wave, DotColor::base) : DotColor::none;
    case AnimMode::negative:
        return negative(place, wave);
    case AnimMode::breathe:
        return breathe(place, phase);
    }
    return DotColor::none;
}

DotColor dotColor(const PixelGrid& grid, PixelCell cell, bool lit, AnimMode mode, double wave, double phase)
{
    const DotPlace place{lit, grid.outerRingOf(cell), grid.innerRingOf(cell),
                         int(grid.outerRings.size()), int(grid.innerRings.size())};
    return dotColor(place, mode, wave, phase);
}

} // namespace velmo
