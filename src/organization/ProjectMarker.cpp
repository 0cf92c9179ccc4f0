#include "organization/ProjectMarker.h"

#include "organization/JsonFields.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

ProjectMarker ProjectMarker::make(const QString& templateId, const QDateTime& now)
{
    return ProjectMarker{templateId, std::nullopt, now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))};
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
    const QJsonObject object = document.object();
    const auto id = json::string(object, QStringLiteral("templateId"));
    const auto version = json::string(object, QStringLiteral("templateVersion"));
    const auto at = json::string(object, QStringLiteral("scaffoldedAt"));
    if (!id.valid || !version.valid || !at.valid || !id.value || !at.value)
        return std::nullopt;
    return ProjectMarker{*id.value, version.value, *at.value};
}

} // namespace velmo
