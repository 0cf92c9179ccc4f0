#pragma once
// The mermaid theme variables of each layout style, as the JSON object text the
// renderer page receives.
#include "core/PanelLayout.h"

#include <QString>

namespace velmo {

// The theme document of `style`: `darkMode` and the colour variables in a fixed
// order, one member a line, the eight pie colours two to a line.
QString mermaidThemeJson(LayoutStyle style);

} // namespace velmo
