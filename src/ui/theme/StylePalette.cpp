#include "ui/theme/StylePalette.h"

#include "ui/theme/ThemeTokens.h"

namespace velmo {

// Placeholder: every style draws deep ocean until the tables are filled in.
StyleColors stylePalette(LayoutStyle)
{
    using namespace tokens;
    StyleColors c;
    c.panelBackground = backgroundPrimary();
    c.surfaceBackground = backgroundSecondary();
    c.elevatedBackground = backgroundSecondary();
    c.cardBackground = withOpacity(backgroundTertiary(), 0.5);
    c.cardBorder = border();
    c.subtleBorder = backgroundElevated();
    c.accentBorder = backgroundElevated();
    c.tintColor = backgroundPrimary();
    for (int i = 0; i < 12; ++i)
        c.graphPalette.append(QColor::fromRgbF(0.3f, 0.55f, 0.95f));
    return c;
}

} // namespace velmo
