#include "organization/ProjectMarker.h"

#include "core/Iso8601.h"
#include "core/StrictJsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

ProjectMarker ProjectMarker::make(const QString& templateId, const QDateTime& now)
{
    return ProjectMarker{templateId, std::nullopt, isoDateTimeTextWholeSeconds(now)};
}

QByteArray ProjectMarker::toJson() const
{
    QJsonObject object{{QStringLiteral("templateId"), templateId}, {QStringLiteral("scaffoldedAt"), scaffoldedAt}};
    if (templateVersion)
        object.insert(QStringLiteral("templateVersion"), *templateVersion);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ProjectMarker> ProjectMarker::fromJson(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    StrictJsonReader in(document.object(), {});
    const auto id = in.requiredString("templateId");
    const auto version = in.optionalString("templateVersion");
    const auto at = in.requiredString("scaffoldedAt");
    if (in.failed())
        return std::nullopt;
    return ProjectMarker{*id, version, *at};
}

} // namespace velmo
