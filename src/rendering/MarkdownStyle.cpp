#include "rendering/MarkdownStyle.h"

#include "rendering/RunFormats.h"
#include "ui/theme/TextStyles.h"

namespace velmo {

QFont MarkdownStyle::headingFont(int level)
{
    TextStyle style = textStyles::headline;
    switch (level) {
    case 1: style = textStyles::title; break;
    case 2: style = textStyles::title2; break;
    case 3: style = textStyles::title3; break;
    default: break;
    }
    style.weight = QFont::DemiBold;
    return font(style);
}

QFont MarkdownStyle::codeFont()
{
    return velmo::codeFont(12);
}

QFont MarkdownStyle::headerCellFont()
{
    return font(TextStyle{textStyles::body.pixelSize, QFont::DemiBold});
}

QColor MarkdownStyle::quoteBar()
{
    return tokens::withOpacity(tokens::accent(), 0.6);
}

} // namespace velmo
