#pragma once
// The sidebar's colours that depend on the visual style.
#include "core/PanelLayout.h"

#include <QColor>

namespace velmo {

// The header symbols' colour: the style's own for matrix, rose gold and
// neutral glass, else the given system colour.
QColor sidebarSymbolColor(LayoutStyle style, const QColor& systemColor);
// How opaque the panel background is drawn, by style.
double sidebarBackgroundOpacity(LayoutStyle style);

} // namespace velmo
