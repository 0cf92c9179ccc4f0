#pragma once
// The look of the file viewer's Markdown preview, built from one accent colour
// that the layout style picks.
#include "core/PanelLayout.h"

#include <QColor>

namespace velmo {

struct MarkdownTextStyle {
    int fontSize = 14;
    int weight = 400; // QFont::Weight values
    bool italic = false;
    QColor color;
};

struct MarkdownBlockSpacing {
    int above = 0;
    int below = 0;
};

struct FileMarkdownTheme {
    QColor accent;

    static FileMarkdownTheme make(const QColor& accent);
    static FileMarkdownTheme forStyle(LayoutStyle style);

    MarkdownTextStyle body() const;
    MarkdownTextStyle heading(int level) const; // levels past 4 read as body text, bold
    QColor headingRule(int level) const;        // transparent for levels without a rule
    MarkdownBlockSpacing headingSpacing(int level) const;
    MarkdownTextStyle quote() const;
    QColor quoteBar() const;
    MarkdownTextStyle tableCell(bool headerRow) const;
    QColor inlineCodeBackground() const;
};

} // namespace velmo
