#include "sidebar/SidebarStyle.h"

namespace velmo {

QColor sidebarSymbolColor(LayoutStyle style, const QColor& systemColor)
{
    switch (style) {
    case LayoutStyle::matrix:
        return QColor::fromRgbF(0, 1, 0.4);
    case LayoutStyle::roseGold:
        return QColor::fromRgbF(0.878f, 0.749f, 0.722f);
    case LayoutStyle::neutralGlass:
        return QColor::fromRgbF(1, 1, 1, 0.72f);
    case LayoutStyle::deepOcean:
    case LayoutStyle::liquidGlass:
    case LayoutStyle::solidSnake:
        break;
    }
    return systemColor;
}

double sidebarBackgroundOpacity(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean:
        return 0.5;
    case LayoutStyle::liquidGlass:
        return 0.15;
    case LayoutStyle::matrix:
        return 0.4;
    case LayoutStyle::solidSnake:
        return 0.45;
    case LayoutStyle::roseGold:
        return 0.3;
    case LayoutStyle::neutralGlass:
        return 0.05;
    }
    return 0.5;
}

} // namespace velmo
