#include "onboarding/TemplateCardText.h"

#include "core/Plural.h"
#include "ui/theme/HexColor.h"
#include "ui/theme/ThemeTokens.h"

namespace velmo {

namespace {
const QString kRecommendedId = QStringLiteral("velmo-media");
constexpr qsizetype kCardTagLimit = 4;
} // namespace

QString templateCardBadge(const TemplateManifest& manifest)
{
    if (manifest.comingSoon)
        return QStringLiteral("Coming Soon");
    if (manifest.stats)
        return countedNoun(manifest.stats->departmentCount, QStringLiteral("dept"));
    return {};
}

QStringList templateCardTags(const TemplateManifest& manifest)
{
    return manifest.tags.value_or(QStringList()).mid(0, kCardTagLimit);
}

QString recommendedCountsLine(const TemplateManifest& manifest)
{
    if (!manifest.stats)
        return {};
    return QStringLiteral("%1 departments \u00b7 %2 agents")
        .arg(manifest.stats->departmentCount)
        .arg(manifest.stats->agentCount);
}

QString templateAuthorLine(const TemplateManifest& manifest)
{
    return manifest.author ? QStringLiteral("by ") + *manifest.author : QString();
}

QString departmentAgentCountText(std::optional<qint64> agentCount)
{
    if (!agentCount || *agentCount < 1)
        return {};
    return countedNoun(*agentCount, QStringLiteral("agent"));
}

QList<TemplateCountCell> templateCountCells(const TemplateManifest& manifest)
{
    if (!manifest.stats)
        return {};
    QList<TemplateCountCell> cells{{QStringLiteral("Departments"), manifest.stats->departmentCount},
                                   {QStringLiteral("Agents"), manifest.stats->agentCount}};
    if (manifest.stats->routineCount > 0)
        cells.append({QStringLiteral("Routines"), manifest.stats->routineCount});
    return cells;
}

std::optional<qsizetype> recommendedTemplateIndex(const QList<TemplateManifest>& templates)
{
    for (qsizetype i = 0; i < templates.size(); ++i) {
        if (templates.at(i).id == kRecommendedId)
            return i;
    }
    if (templates.isEmpty())
        return std::nullopt;
    return 0;
}

int templateGalleryRowCount(qsizetype templateCount)
{
    return static_cast<int>((templateCount + 1) / 2);
}

QColor templateAccentColor(const TemplateManifest& manifest)
{
    if (manifest.accentColor) {
        if (const auto color = colorFromHex(*manifest.accentColor))
            return *color;
    }
    return tokens::systemBlue();
}

} // namespace velmo
