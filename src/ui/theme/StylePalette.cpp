#include "ui/theme/StylePalette.h"

#include "ui/theme/ThemeTokens.h"

#include <array>

namespace velmo {

namespace {

QColor srgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
QColor grey(double v) { return srgb(v, v, v); }
QColor srgbAt(double r, double g, double b, double opacity) { return tokens::withOpacity(srgb(r, g, b), opacity); }

QList<QColor> rgbList(std::initializer_list<std::array<double, 3>> entries)
{
    QList<QColor> colors;
    for (const auto& [r, g, b] : entries)
        colors.append(srgb(r, g, b));
    return colors;
}

StyleColors deepOceanColors()
{
    using namespace tokens;
    StyleColors c;
    c.panelBackground = backgroundPrimary();
    c.surfaceBackground = backgroundSecondary();
    c.elevatedBackground = backgroundSecondary();
    c.cardBackground = withOpacity(backgroundTertiary(), 0.5);
    c.cardBorder = border();
    // Opaque slate, not a translucent accent: these styles have no accent stroke.
    c.subtleBorder = backgroundElevated();
    c.accentBorder = backgroundElevated();
    c.tintColor = backgroundPrimary();
    c.graphPalette = rgbList({{0.3, 0.55, 0.95}, {0.4, 0.75, 0.95}, {0.3, 0.85, 0.9}, {0.55, 0.85, 0.95},
        {0.2, 0.45, 0.85}, {0.55, 0.65, 0.95}, {0.35, 0.7, 1}, {0.65, 0.8, 0.95}, {0.4, 0.6, 0.85},
        {0.25, 0.4, 0.75}, {0.5, 0.85, 1}, {0.3, 0.65, 0.85}});
    return c;
}

StyleColors liquidGlassColors()
{
    StyleColors c = deepOceanColors();
    c.graphPalette = rgbList({{0.4, 0.85, 0.95}, {0.55, 0.65, 0.95}, {0.65, 0.55, 0.95}, {0.45, 0.85, 0.85},
        {0.6, 0.85, 0.95}, {0.55, 0.85, 0.75}, {0.5, 0.65, 0.85}, {0.75, 0.65, 0.95}, {0.4, 0.75, 0.95},
        {0.65, 0.75, 0.85}, {0.55, 0.95, 0.85}, {0.7, 0.85, 0.95}});
    return c;
}

StyleColors matrixColors()
{
    StyleColors c;
    c.panelBackground = srgb(0.01, 0.06, 0.02);
    c.surfaceBackground = srgb(0.02, 0.08, 0.03);
    c.elevatedBackground = srgb(0.02, 0.1, 0.04);
    c.cardBackground = srgbAt(0.02, 0.08, 0.03, 0.5);
    c.cardBorder = srgbAt(0, 1, 0.4, 0.15);
    c.subtleBorder = srgbAt(0, 1, 0.4, 0.12);
    c.accentBorder = srgbAt(0, 1, 0.4, 0.3);
    c.glowColor = srgb(0, 1, 0.4);
    c.tintColor = srgb(0.01, 0.06, 0.02);
    c.graphPalette = rgbList({{0.2, 0.95, 0.5}, {0.4, 0.95, 0.3}, {0.2, 0.85, 0.65}, {0.55, 0.95, 0.3},
        {0.1, 0.75, 0.45}, {0.3, 0.95, 0.8}, {0.65, 0.95, 0.45}, {0.05, 0.85, 0.55}, {0.45, 0.8, 0.3},
        {0.2, 1, 0.65}, {0.1, 0.95, 0.3}, {0.35, 0.85, 0.5}});
    return c;
}

StyleColors solidSnakeColors()
{
    using tokens::withOpacity;
    StyleColors c;
    c.panelBackground = snakeSurface();
    c.surfaceBackground = snakeSurface();
    c.elevatedBackground = withOpacity(snakeSurface(), 0.8);
    c.cardBackground = withOpacity(snakeSurface(), 0.4);
    c.cardBorder = withOpacity(snakeAccent(), 0.15);
    c.subtleBorder = withOpacity(snakeAccent(), 0.12);
    c.accentBorder = withOpacity(snakeAccent(), 0.25);
    c.glowColor = snakeAccent();
    c.tintColor = snakeTint();
    c.graphPalette = QList<QColor>{snakeAccent(), snakeTeal()}
        + rgbList({{0.3, 0.85, 0.65}, {0.2, 0.55, 0.55}, {0.45, 0.8, 0.55}, {0.35, 0.95, 0.7},
            {0.25, 0.7, 0.5}, {0.4, 0.75, 0.6}, {0.2, 0.65, 0.4}, {0.5, 0.9, 0.65}, {0.3, 0.55, 0.4},
            {0.45, 0.85, 0.7}});
    return c;
}

StyleColors roseGoldColors()
{
    using tokens::withOpacity;
    StyleColors c;
    c.panelBackground = rosePanel();
    c.surfaceBackground = roseSurface();
    c.elevatedBackground = roseSurface();
    c.cardBackground = withOpacity(roseSurface(), 0.6);
    c.cardBorder = withOpacity(roseAccent(), 0.2);
    c.subtleBorder = withOpacity(roseAccent(), 0.15);
    c.accentBorder = withOpacity(roseAccent(), 0.3);
    c.glowColor = roseHighlight();
    c.tintColor = roseTint();
    c.graphPalette = rgbList({{0.95, 0.65, 0.65}, {0.95, 0.75, 0.55}, {0.9, 0.55, 0.55}, {0.95, 0.85, 0.65},
        {0.8, 0.6, 0.55}, {0.95, 0.55, 0.75}, {0.85, 0.7, 0.6}, {0.95, 0.45, 0.55}, {0.9, 0.8, 0.7},
        {0.95, 0.65, 0.45}, {0.75, 0.5, 0.5}, {0.9, 0.7, 0.75}});
    return c;
}

StyleColors neutralGlassColors()
{
    using tokens::white;
    StyleColors c;
    c.panelBackground = grey(0.1);
    c.surfaceBackground = grey(0.12);
    c.elevatedBackground = grey(0.14);
    c.cardBackground = tokens::withOpacity(grey(0.15), 0.3);
    c.cardBorder = white(0.08);
    c.subtleBorder = white(0.1);
    c.accentBorder = white(0.15);
    c.tintColor = grey(0.08);
    c.graphPalette = {grey(0.92), grey(0.78), grey(0.65), srgb(0.85, 0.8, 0.78), srgb(0.72, 0.7, 0.72),
        srgb(0.8, 0.78, 0.72), srgb(0.85, 0.78, 0.78), srgb(0.7, 0.72, 0.78), grey(0.55),
        srgb(0.75, 0.78, 0.75), srgb(0.8, 0.72, 0.65), grey(0.85)};
    return c;
}

} // namespace

QColor snakeAccent() { static const QColor c = srgb(0.231, 0.796, 0.525); return c; }
QColor snakeSurface() { static const QColor c = srgb(0.153, 0.282, 0.318); return c; }
QColor snakeTint() { static const QColor c = srgb(0.071, 0.063, 0.063); return c; }
QColor snakeTeal() { static const QColor c = srgb(0.239, 0.498, 0.49); return c; }
QColor roseHighlight() { static const QColor c = srgb(0.878, 0.749, 0.722); return c; }
QColor roseAccent() { static const QColor c = srgb(0.788, 0.639, 0.608); return c; }
QColor roseSurface() { static const QColor c = srgb(0.118, 0.082, 0.078); return c; }
QColor rosePanel() { static const QColor c = srgb(0.082, 0.059, 0.055); return c; }
QColor roseTint() { static const QColor c = srgb(0.051, 0.035, 0.031); return c; }

StyleColors stylePalette(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return deepOceanColors();
    case LayoutStyle::liquidGlass: return liquidGlassColors();
    case LayoutStyle::matrix: return matrixColors();
    case LayoutStyle::solidSnake: return solidSnakeColors();
    case LayoutStyle::roseGold: return roseGoldColors();
    case LayoutStyle::neutralGlass: return neutralGlassColors();
    }
    return deepOceanColors();
}

} // namespace velmo
