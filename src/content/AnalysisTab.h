#pragma once
// One tab of the analysis panel: a result with who asked for it and when.
#include "content/HookAnalysisResult.h"

#include <QDateTime>
#include <QUuid>

namespace velmo {

struct AnalysisProvenance {
    std::optional<QString> projectName;
    std::optional<QString> agentId;
    std::optional<QString> agentName;
    std::optional<QString> threadId;

    // Project and agent names that are present and not empty, joined by " · ".
    std::optional<QString> displayText() const;
    bool operator==(const AnalysisProvenance&) const = default;
};

struct AnalysisTab {
    QUuid id;
    HookAnalysisResult result;
    AnalysisProvenance provenance;
    QDateTime createdAt;

    // "@user · 7.2", or "Hook · 7.2" without an author name.
    QString title() const;
    // Tabs are the same tab when their ids are equal.
    bool operator==(const AnalysisTab& other) const { return id == other.id; }
};

} // namespace velmo
