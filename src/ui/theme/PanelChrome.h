#pragma once
// How each layout style frames a floating panel: the tint laid over the panel
// background, the hairline border and the glow shadow; and the backdrop of an
// overlay drawn over the panel's content.
#include "core/PanelLayout.h"

#include <QColor>

namespace velmo {

struct PanelChrome {
    QColor tint;   // the style's tint colour at its tint opacity
    QColor border; // the glow colour where the style has one, else white, at the border opacity
    QColor glow;   // the glow colour, else black, at the glow opacity
    // Behind-window blur materials of the reference platform; here both draw the tint alone.
    bool hudMaterial = false;
};

PanelChrome panelChrome(LayoutStyle style);

// Without behind-window blur the desktop shows through the tint as it is, a
// white window or a busy wallpaper included. No tint is thinner than this, so
// the panel's secondary text keeps a contrast of 4.5 over any desktop.
inline constexpr double kReadableTintOpacity = 0.9;

// An overlay over a panel's content (the template chooser, its detail page)
// lies on the style's tint, nearly opaque: the text under it stays a faint
// shape that never competes with the overlay's own text.
inline constexpr double kOverlayBackdropOpacity = 0.96;
QColor overlayBackdrop(LayoutStyle style);

// The chrome's fixed pieces.
inline constexpr double kPanelCornerRadius = 20;
inline constexpr double kPanelGlowRadius = 20;
inline constexpr double kPanelGlowOffsetY = 10;

} // namespace velmo
