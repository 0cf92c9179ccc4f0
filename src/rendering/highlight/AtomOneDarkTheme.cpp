#include "rendering/highlight/AtomOneDarkTheme.h"

namespace velmo {

namespace {

// A selector split into compounds (outermost first), each a set of classes.
struct CompiledRule {
    QVector<QStringList> compounds;
    int specificity = 0;
    ThemeRule rule;
};

QVector<CompiledRule> compile(const QVector<ThemeRule>& rules)
{
    QVector<CompiledRule> compiled;
    for (const ThemeRule& rule : rules) {
        CompiledRule entry{{}, 0, rule};
        for (const QString& compound : rule.selector.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList classes = compound.split(QLatin1Char('.'), Qt::SkipEmptyParts);
            entry.specificity += int(classes.size());
            entry.compounds.append(classes);
        }
        compiled.append(entry);
    }
    return compiled;
}

const QVector<CompiledRule>& compiledRules()
{
    static const QVector<CompiledRule> compiled = compile(AtomOneDarkTheme::rules());
    return compiled;
}

bool hasAll(const QStringList& classes, const QStringList& wanted)
{
    for (const QString& name : wanted) {
        if (!classes.contains(name))
            return false;
    }
    return true;
}

// Whether the rule's last compound matches element `depth` and its earlier
// compounds match ancestors of it, outward in order.
bool matches(const CompiledRule& rule, const QVector<QStringList>& stack, int depth)
{
    int compound = int(rule.compounds.size()) - 1;
    if (!hasAll(stack[depth], rule.compounds[compound]))
        return false;
    --compound;
    for (int ancestor = depth - 1; ancestor >= 0 && compound >= 0; --ancestor) {
        if (hasAll(stack[ancestor], rule.compounds[compound]))
            --compound;
    }
    return compound < 0;
}

// A rule later in the sheet wins over an earlier one of equal specificity.
const CompiledRule* winner(const CompiledRule* current, const CompiledRule& candidate)
{
    if (!current || candidate.specificity >= current->specificity)
        return &candidate;
    return current;
}

CodeStyle applyRules(CodeStyle inherited, const QVector<QStringList>& stack, int depth)
{
    const CompiledRule* colorRule = nullptr;
    const CompiledRule* boldRule = nullptr;
    const CompiledRule* italicRule = nullptr;
    for (const CompiledRule& rule : compiledRules()) {
        if (!matches(rule, stack, depth))
            continue;
        if (!rule.rule.color.isEmpty())
            colorRule = winner(colorRule, rule);
        if (rule.rule.setsBold)
            boldRule = winner(boldRule, rule);
        if (rule.rule.setsItalic)
            italicRule = winner(italicRule, rule);
    }
    if (colorRule)
        inherited.color = QColor(colorRule->rule.color);
    if (boldRule)
        inherited.bold = true;
    if (italicRule)
        inherited.italic = true;
    return inherited;
}

ThemeRule colour(const char* selector, const char* color)
{
    return ThemeRule{QString::fromLatin1(selector), QString::fromLatin1(color), false, false};
}

} // namespace

CodeStyle AtomOneDarkTheme::baseStyle()
{
    return CodeStyle{QColor(QStringLiteral("#abb2bf")), false, false};
}

const QVector<ThemeRule>& AtomOneDarkTheme::rules()
{
    static const QVector<ThemeRule> table{
        {QStringLiteral(".hljs-comment"), QStringLiteral("#5c6370"), false, true},
        {QStringLiteral(".hljs-quote"), QStringLiteral("#5c6370"), false, true},
        colour(".hljs-doctag", "#c678dd"),
        colour(".hljs-keyword", "#c678dd"),
        colour(".hljs-formula", "#c678dd"),
        colour(".hljs-section", "#e06c75"),
        colour(".hljs-name", "#e06c75"),
        colour(".hljs-selector-tag", "#e06c75"),
        colour(".hljs-deletion", "#e06c75"),
        colour(".hljs-subst", "#e06c75"),
        colour(".hljs-literal", "#56b6c2"),
        colour(".hljs-string", "#98c379"),
        colour(".hljs-regexp", "#98c379"),
        colour(".hljs-addition", "#98c379"),
        colour(".hljs-attribute", "#98c379"),
        colour(".hljs-meta .hljs-string", "#98c379"),
        colour(".hljs-attr", "#d19a66"),
        colour(".hljs-variable", "#d19a66"),
        colour(".hljs-template-variable", "#d19a66"),
        colour(".hljs-type", "#d19a66"),
        colour(".hljs-selector-class", "#d19a66"),
        colour(".hljs-selector-attr", "#d19a66"),
        colour(".hljs-selector-pseudo", "#d19a66"),
        colour(".hljs-number", "#d19a66"),
        colour(".hljs-symbol", "#61aeee"),
        colour(".hljs-bullet", "#61aeee"),
        colour(".hljs-link", "#61aeee"),
        colour(".hljs-meta", "#61aeee"),
        colour(".hljs-selector-id", "#61aeee"),
        colour(".hljs-title", "#61aeee"),
        colour(".hljs-built_in", "#e6c07b"),
        colour(".hljs-title.class_", "#e6c07b"),
        colour(".hljs-class .hljs-title", "#e6c07b"),
        {QStringLiteral(".hljs-emphasis"), {}, false, true},
        {QStringLiteral(".hljs-strong"), {}, true, false},
    };
    return table;
}

CodeStyle AtomOneDarkTheme::styleFor(const QVector<QStringList>& classStack)
{
    CodeStyle style = baseStyle();
    for (int depth = 0; depth < classStack.size(); ++depth)
        style = applyRules(style, classStack, depth);
    return style;
}

} // namespace velmo
