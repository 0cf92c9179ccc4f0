#include "content/AnalysisTab.h"

namespace velmo {

std::optional<QString> AnalysisProvenance::displayText() const
{
    QStringList parts;
    for (const auto& part : {projectName, agentName})
        if (part && !part->isEmpty())
            parts.append(*part);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString AnalysisTab::title() const
{
    const QString score = formatScore(result.score.overall);
    const auto& author = result.post.authorUsername;
    if (author && !author->isEmpty())
        return QStringLiteral("@%1 \u00B7 %2").arg(*author, score);
    return QStringLiteral("Hook \u00B7 ") + score;
}

} // namespace velmo
