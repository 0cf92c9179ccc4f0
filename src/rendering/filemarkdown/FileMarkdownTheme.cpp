#include "rendering/filemarkdown/FileMarkdownTheme.h"

#include "ui/theme/StyleAccent.h"
#include "ui/theme/ThemeTokens.h"

namespace velmo {

namespace {
QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}
} // namespace

FileMarkdownTheme FileMarkdownTheme::make(const QColor& accent)
{
    return FileMarkdownTheme{accent};
}

FileMarkdownTheme FileMarkdownTheme::forStyle(LayoutStyle style)
{
    return make(styleAccent(style));
}

MarkdownTextStyle FileMarkdownTheme::body() const
{
    return {14, 400, false, tokens::textPrimary()};
}

MarkdownTextStyle FileMarkdownTheme::heading(int level) const
{
    switch (level) {
    case 1: return {28, 700, false, accent};
    case 2: return {22, 700, false, faded(accent, 0.85)};
    case 3: return {18, 600, false, faded(accent, 0.7)};
    case 4: return {16, 600, false, faded(accent, 0.55)};
    default: return {14, 700, false, tokens::textPrimary()};
    }
}

QColor FileMarkdownTheme::headingRule(int level) const
{
    switch (level) {
    case 1: return faded(accent, 0.25);
    case 2: return faded(accent, 0.15);
    default: return Qt::transparent;
    }
}

MarkdownBlockSpacing FileMarkdownTheme::headingSpacing(int level) const
{
    switch (level) {
    case 1: return {24, 12};
    case 2: return {20, 10};
    case 3: return {16, 8};
    case 4: return {12, 6};
    default: return {12, 6};
    }
}

MarkdownTextStyle FileMarkdownTheme::quote() const
{
    return {14, 400, true, tokens::textSecondary()};
}

QColor FileMarkdownTheme::quoteBar() const
{
    return faded(accent, 0.5);
}

MarkdownTextStyle FileMarkdownTheme::tableCell(bool headerRow) const
{
    if (headerRow)
        return {13, 600, false, accent};
    return {13, 400, false, tokens::textSecondary()};
}

QColor FileMarkdownTheme::inlineCodeBackground() const
{
    return faded(accent, 0.1);
}

} // namespace velmo
