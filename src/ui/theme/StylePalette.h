#pragma once
// The colours of each layout style: surfaces, strokes, the optional glow, the
// tint of the panel blur and the twelve colours of the knowledge graph.
#include "core/PanelLayout.h"

#include <QColor>
#include <QList>
#include <optional>

namespace velmo {

struct StyleColors {
    QColor panelBackground;
    QColor surfaceBackground;
    QColor elevatedBackground;
    QColor cardBackground;
    QColor cardBorder;
    QColor subtleBorder;
    QColor accentBorder;
    std::optional<QColor> glowColor;
    QColor tintColor;
    QList<QColor> graphPalette;
};

inline constexpr int kGraphPaletteSize = 12;

StyleColors stylePalette(LayoutStyle style);

// The fixed colours the solidSnake and roseGold styles are built from.
QColor snakeAccent();
QColor snakeSurface();
QColor snakeTint();
QColor snakeTeal();
QColor roseHighlight();
QColor roseAccent();
QColor roseSurface();
QColor rosePanel();
QColor roseTint();

} // namespace velmo
