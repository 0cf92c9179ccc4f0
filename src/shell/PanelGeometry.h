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
// The height of the browser panel's compact bar.
inline constexpr int kCompactBarHeight = 36;

// `projectVisible` says whether the project panel takes its column; only the
// browser, analysis, memory inspector and knowledge graph frames read it.
// Without a screen every frame is 100, 100, 400 x 600.
QRect panelFrame(PanelLayout layout, bool projectVisible, PanelType type, std::optional<QRect> availableGeometry);

} // namespace velmo
