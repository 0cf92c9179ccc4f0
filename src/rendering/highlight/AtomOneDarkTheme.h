#pragma once
// The "atom-one-dark" colours of highlight.js: which colour, weight and slant
// a stretch of code gets from the classes of the spans around it, resolved
// the way the theme's style sheet is (specificity, then order, then inherited).
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmo {

struct CodeStyle {
    QColor color;
    bool bold = false;
    bool italic = false;

    bool operator==(const CodeStyle&) const = default;
};

// One rule of the theme: a selector such as ".hljs-title.class_" or
// ".hljs-meta .hljs-string" and what it sets.
struct ThemeRule {
    QString selector;
    QString color; // "#rrggbb", or empty when the rule leaves the colour alone
    bool setsBold = false;
    bool setsItalic = false;
};

class AtomOneDarkTheme {
public:
    // The colour of code outside every span (the theme's ".hljs" rule).
    static CodeStyle baseStyle();
    // The theme's rules in the style sheet's order.
    static const QVector<ThemeRule>& rules();

    // The style of text inside nested spans; `classStack` holds each span's
    // class list, outermost first ({"hljs-title", "class_"}, ...).
    static CodeStyle styleFor(const QVector<QStringList>& classStack);
};

} // namespace velmo
