#include "content/ScoreStyle.h"

#include "content/HookAnalysisResult.h"
#include "core/RelativeDate.h"
#include "ui/theme/ThemeTokens.h"

#include <cmath>

namespace velmo {

namespace {
// Red from 0 up to 4, orange up to 7; green above, and for a negative score
// or one that is not a number.
ScoreTone byBounds(double score)
{
    if (score >= 0 && score < 4)
        return ScoreTone::error;
    if (score >= 4 && score < 7)
        return ScoreTone::warning;
    return ScoreTone::success;
}

// The styles with a signature hue; none for the rest.
std::optional<QColor> signature(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::matrix: return QColor::fromRgbF(0, 1, 0.4f);
    case LayoutStyle::roseGold: return QColor::fromRgbF(0.878f, 0.749f, 0.722f);
    case LayoutStyle::neutralGlass: return QColor::fromRgbF(0.72f, 0.72f, 0.72f);
    default: return std::nullopt;
    }
}
} // namespace

ScoreTone hookScoreTone(double score)
{
    if (score <= 0)
        return ScoreTone::error;
    if (score > 10 || std::isnan(score))
        return ScoreTone::success;
    return byBounds(score);
}

ScoreTone similarFormulaTone(double score) { return byBounds(score); }
ScoreTone libraryFormulaTone(double score) { return byBounds(score); }

double clampedScore(double score)
{
    if (score <= 0)
        return 0;
    return score > 10 ? 10 : score;
}

double scoreProgress(double score)
{
    if (score <= 0)
        return 0;
    return score > 10 ? 1 : score / 10;
}

QColor styleAccentColor(LayoutStyle style)
{
    return signature(style).value_or(tokens::info());
}

QColor libraryHeaderIconColor(LayoutStyle style)
{
    return signature(style).value_or(QColor::fromRgbF(1, 1, 1, 0.7f));
}

QColor sectionAccentColor(LayoutStyle style)
{
    return signature(style).value_or(QColor::fromRgbF(1, 1, 1, 0.7f));
}

double panelBackgroundOpacity(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return 0.5;
    case LayoutStyle::liquidGlass: return 0.15;
    case LayoutStyle::matrix: return 0.4;
    case LayoutStyle::solidSnake: return 0.45;
    case LayoutStyle::roseGold: return 0.3;
    case LayoutStyle::neutralGlass: return 0.05;
    }
    return 0.5;
}

QString savedRelativeText(const QDateTime& savedAt, const QDateTime& now)
{
    return QStringLiteral("Saved ") + relativeDateText(savedAt, now, RelativeDateStyle::abbreviated);
}

QString libraryTabRawValue(LibraryTab tab)
{
    switch (tab) {
    case LibraryTab::formulas: return QStringLiteral("Formulas");
    case LibraryTab::posts: return QStringLiteral("Saved Posts");
    case LibraryTab::collections: return QStringLiteral("Collections");
    }
    return {};
}

std::optional<LibraryTab> libraryTabFromRawValue(const QString& raw)
{
    for (LibraryTab tab : {LibraryTab::formulas, LibraryTab::posts, LibraryTab::collections})
        if (libraryTabRawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QColor toneColor(ScoreTone tone)
{
    switch (tone) {
    case ScoreTone::error: return tokens::error();
    case ScoreTone::warning: return tokens::warning();
    case ScoreTone::success: return tokens::success();
    }
    return {};
}

QColor ContentStyle::hookScoreColor(double score) const { return toneColor(hookScoreTone(score)); }
QColor ContentStyle::formulaScoreColor(double score) const { return toneColor(libraryFormulaTone(score)); }
QString ContentStyle::format(double value, int decimals) const { return formatScore(value, decimals); }

} // namespace velmo
