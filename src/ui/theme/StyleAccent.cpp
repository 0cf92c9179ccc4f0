#include "ui/theme/StyleAccent.h"

#include "ui/theme/StylePalette.h"
#include "ui/theme/ThemeTokens.h"

namespace velmo {

namespace {
QColor smokyGrey() { return QColor::fromRgbF(0.72f, 0.72f, 0.72f); }
} // namespace

QColor styleAccent(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return tokens::systemBlue();
    case LayoutStyle::liquidGlass: return tokens::systemCyan();
    case LayoutStyle::matrix: return tokens::systemGreen();
    case LayoutStyle::solidSnake: return snakeAccent();
    case LayoutStyle::roseGold: return roseHighlight();
    case LayoutStyle::neutralGlass: return smokyGrey();
    }
    return tokens::systemBlue();
}

std::optional<QColor> styleSignatureColor(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::matrix: return QColor::fromRgbF(0, 1, 0.4f);
    case LayoutStyle::roseGold: return roseHighlight();
    case LayoutStyle::neutralGlass: return smokyGrey();
    case LayoutStyle::deepOcean:
    case LayoutStyle::liquidGlass:
    case LayoutStyle::solidSnake: return std::nullopt;
    }
    return std::nullopt;
}

QColor styleButtonColor(LayoutStyle style)
{
    return styleSignatureColor(style).value_or(tokens::accent());
}

QColor projectFolderColor(LayoutStyle style)
{
    return styleSignatureColor(style).value_or(tokens::systemYellow());
}

} // namespace velmo
