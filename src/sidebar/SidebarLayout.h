#pragma once
// The sidebar's collapse and height rules.
#include "core/PanelLayout.h"

namespace velmo {

// Share of the panel height the sidebar may take: less while questions wait.
inline constexpr double kSidebarHeightShare = 0.3;
inline constexpr double kSidebarHeightShareWithQuestions = 0.2;
double sidebarHeightShare(bool hasPendingQuestions);

// On appearance spotlight collapses the sidebar; other layouts keep it as it is.
bool expandedOnAppearance(PanelLayout layout, bool expanded);
// A change of layout collapses it exactly in spotlight.
bool expandedOnLayoutChange(PanelLayout layout);

} // namespace velmo
