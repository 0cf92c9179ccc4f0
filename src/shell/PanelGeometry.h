#pragma once
// Where each panel kind sits in each layout, in Qt's top-left screen
// coordinates over the screen's available geometry.
#include "core/PanelLayout.h"
#include "shell/PanelType.h"

#include <QRect>
#include <QSize>
#include <optional>

namespace velmo {

// Gap between panels and between a panel and the edge of the available area.
inline constexpr int kPanelGap = 8;

QSize panelMinimumSize(PanelType type);
// The minimum size on an available area of `available`: no larger than the
// area less the gaps at its edges.
QSize panelMinimumSize(PanelType type, QSize available);
// The height of the browser panel's compact bar.
inline constexpr int kCompactBarHeight = 36;

// Where the layout places the panel on the available area, as fractions of
// it. `projectVisible` says whether the project panel takes its column; only
// the browser, analysis, memory inspector and knowledge graph frames read it.
// Without a screen every frame is 100, 100, 400 x 600.
QRect panelLayoutFrame(PanelLayout layout, bool projectVisible, PanelType type, std::optional<QRect> availableGeometry);
// The panel's window: the layout's frame grown to the panel's minimum size
// where it is smaller and moved back inside the area, so that it fits
// whatever the scale factor leaves of the screen. A frame laid out off the
// area (the project panel in spotlight) stays there.
QRect panelFrame(PanelLayout layout, bool projectVisible, PanelType type, std::optional<QRect> availableGeometry);

} // namespace velmo
