#include "sidebar/SidebarLayout.h"

namespace velmo {

double sidebarHeightShare(bool hasPendingQuestions)
{
    return hasPendingQuestions ? kSidebarHeightShareWithQuestions : kSidebarHeightShare;
}

bool expandedOnAppearance(PanelLayout layout, bool expanded)
{
    return layout == PanelLayout::spotlight ? true : expanded;
}

bool expandedOnLayoutChange(PanelLayout layout)
{
    return layout == PanelLayout::spotlight;
}

} // namespace velmo
