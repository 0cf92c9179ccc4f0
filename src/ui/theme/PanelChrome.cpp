#include "ui/theme/PanelChrome.h"

#include "ui/theme/StylePalette.h"
#include "ui/theme/ThemeTokens.h"

#include <algorithm>

namespace velmo {

namespace {

struct ChromeOpacities {
    double tint;
    double border;
    double glow;
    bool hud;
};

ChromeOpacities opacities(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return {0.7, 0.2, 0.2, false};
    case LayoutStyle::liquidGlass: return {0.35, 0.25, 0.15, true};
    case LayoutStyle::matrix: return {0.75, 0.3, 0.3, false};
    case LayoutStyle::solidSnake: return {0.78, 0.35, 0.25, false};
    case LayoutStyle::roseGold: return {0.55, 0.25, 0.2, false};
    case LayoutStyle::neutralGlass: return {0.15, 0.15, 0.08, true};
    }
    return {0.7, 0.2, 0.2, false};
}

} // namespace

PanelChrome panelChrome(LayoutStyle style)
{
    const StyleColors colors = stylePalette(style);
    const ChromeOpacities o = opacities(style);
    const QColor glowBase = colors.glowColor.value_or(QColor(Qt::black));
    const QColor borderBase = colors.glowColor.value_or(QColor(Qt::white));
    return PanelChrome{
        .tint = tokens::withOpacity(colors.tintColor, std::max(o.tint, kReadableTintOpacity)),
        .border = tokens::withOpacity(borderBase, o.border),
        .glow = tokens::withOpacity(glowBase, o.glow),
        .hudMaterial = o.hud,
    };
}

QColor overlayBackdrop(LayoutStyle style)
{
    return tokens::withOpacity(stylePalette(style).tintColor, kOverlayBackdropOpacity);
}

} // namespace velmo
