#pragma once
// The project marker ".velmo/config.json": which template a project came from.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace velmo {

struct ProjectMarker {
    QString templateId;
    std::optional<QString> templateVersion;
    QString scaffoldedAt;   // ISO 8601 UTC, whole seconds: "2026-01-31T08:00:00Z"

    static ProjectMarker make(const QString& templateId, const QDateTime& now);
    // Compact JSON; templateVersion only when present.
    QByteArray toJson() const;
    // None when templateId or scaffoldedAt is missing, or any key holds a non-string.
    static std::optional<ProjectMarker> fromJson(const QByteArray& bytes);

    bool operator==(const ProjectMarker&) const = default;
};

} // namespace velmo
