#include "ui/controls/NeonPalette.h"

namespace velmo {

namespace {

NeonPalette palette(float r1, float g1, float b1, float r2, float g2, float b2)
{
    return {QColor::fromRgbF(r1, g1, b1), QColor::fromRgbF(r2, g2, b2)};
}

} // namespace

const QList<NeonPalette>& defaultNeonPalettes()
{
    static const QList<NeonPalette> palettes = {
        palette(0.1f, 0.4f, 1.0f, 0.0f, 0.6f, 0.8f),
        palette(1.0f, 0.15f, 0.45f, 0.7f, 0.0f, 0.9f),
        palette(0.0f, 0.85f, 0.3f, 0.0f, 0.6f, 0.2f),
        palette(1.0f, 0.65f, 0.0f, 0.9f, 0.3f, 0.0f),
        palette(0.55f, 0.1f, 1.0f, 0.9f, 0.2f, 0.55f),
        palette(0.0f, 0.7f, 0.6f, 0.0f, 0.5f, 0.4f),
    };
    return palettes;
}

} // namespace velmo
