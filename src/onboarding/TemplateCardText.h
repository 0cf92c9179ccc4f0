#pragma once
// The texts and choices the template chooser derives from a manifest: the
// card's badge and tags, the recommended card's counts line, the detail page's
// author line, count cells and department counts, and which template is
// recommended. The views only lay these out.
#include "organization/TemplateManifest.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// The card's one badge: "Coming Soon", else "N dept"/"N depts" with stats, else empty.
QString templateCardBadge(const TemplateManifest& manifest);
// The first four tags; none without tags.
QStringList templateCardTags(const TemplateManifest& manifest);
// "3 departments · 12 agents" (routines left out); empty without stats.
QString recommendedCountsLine(const TemplateManifest& manifest);
// "by <author>"; empty without an author.
QString templateAuthorLine(const TemplateManifest& manifest);
// "1 agent", "3 agents"; empty when the count is absent or below 1.
QString departmentAgentCountText(std::optional<qint64> agentCount);

struct TemplateCountCell {
    QString label;
    qint64 count = 0;
    bool operator==(const TemplateCountCell&) const = default;
};
// Departments and Agents, then Routines only when there are some; none without stats.
QList<TemplateCountCell> templateCountCells(const TemplateManifest& manifest);

// The template with the id "velmo-media" (exact), else the first; none for an empty list.
std::optional<qsizetype> recommendedTemplateIndex(const QList<TemplateManifest>& templates);
// Two cards to a row: the count plus one, halved.
int templateGalleryRowCount(qsizetype templateCount);
// The manifest's own accent colour when it is a valid hex colour, else blue.
QColor templateAccentColor(const TemplateManifest& manifest);

} // namespace velmo
