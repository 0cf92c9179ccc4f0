#include "organization/TemplateManifest.h"

#include "organization/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

QString describe(ManifestError error)
{
    switch (error) {
    case ManifestError::notJson: return QStringLiteral("The data is not valid JSON");
    case ManifestError::notObject: return QStringLiteral("The manifest is not a JSON object");
    case ManifestError::missingRequiredKey: return QStringLiteral("A required key is missing");
    case ManifestError::wrongValueType: return QStringLiteral("A key holds a value of the wrong type");
    case ManifestError::incompleteStats: return QStringLiteral("The stats object lacks a count");
    case ManifestError::incompleteDepartment: return QStringLiteral("A department preview lacks its id or name");
    }
    return {};
}

namespace {

using json::Field;

std::optional<ManifestError> decodeStats(const QJsonObject& object, TemplateStats& stats)
{
    for (auto [key, target] : {std::pair{"departmentCount", &stats.departmentCount},
                               std::pair{"agentCount", &stats.agentCount},
                               std::pair{"routineCount", &stats.routineCount}}) {
        const Field<qint64> count = json::integer(object, QLatin1String(key));
        if (!count.valid)
            return ManifestError::wrongValueType;
        if (!count.value)
            return ManifestError::incompleteStats;
        *target = *count.value;
    }
    return std::nullopt;
}

std::optional<ManifestError> decodePreview(const QJsonValue& value, DepartmentPreview& preview)
{
    if (!value.isObject())
        return ManifestError::wrongValueType;
    const QJsonObject object = value.toObject();
    const auto id = json::string(object, QStringLiteral("id"));
    const auto name = json::string(object, QStringLiteral("name"));
    const auto description = json::string(object, QStringLiteral("description"));
    const auto agentCount = json::integer(object, QStringLiteral("agentCount"));
    const auto known = json::stringList(object, QStringLiteral("knownSubfolders"));
    if (!id.valid || !name.valid || !description.valid || !agentCount.valid || !known.valid)
        return ManifestError::wrongValueType;
    if (!id.value || !name.value)
        return ManifestError::incompleteDepartment;
    preview = {*id.value, *name.value, description.value, agentCount.value, known.value};
    return std::nullopt;
}

} // namespace

Result<TemplateManifest, ManifestError> TemplateManifest::fromJson(const QByteArray& bytes)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return ManifestError::notJson;
    if (!document.isObject())
        return ManifestError::notObject;
    const QJsonObject object = document.object();

    TemplateManifest manifest;
    for (auto [key, target] : {std::pair{"id", &manifest.id}, std::pair{"version", &manifest.version},
                               std::pair{"name", &manifest.name}, std::pair{"description", &manifest.description},
                               std::pair{"icon", &manifest.icon}}) {
        const Field<QString> field = json::string(object, QLatin1String(key));
        if (!field.valid)
            return ManifestError::wrongValueType;
        if (!field.value)
            return ManifestError::missingRequiredKey;
        *target = *field.value;
    }

    const auto accent = json::string(object, QStringLiteral("accentColor"));
    const auto tags = json::stringList(object, QStringLiteral("tags"));
    const auto author = json::string(object, QStringLiteral("author"));
    const auto runtime = json::stringList(object, QStringLiteral("runtimeKnownSubfolders"));
    const auto defaultAgent = json::string(object, QStringLiteral("defaultAgentId"));
    const auto hotkeys = json::stringMap(object, QStringLiteral("defaultHotkeys"));
    const auto comingSoon = json::boolean(object, QStringLiteral("comingSoon"));
    if (!accent.valid || !tags.valid || !author.valid || !runtime.valid || !defaultAgent.valid || !hotkeys.valid
        || !comingSoon.valid)
        return ManifestError::wrongValueType;
    manifest.accentColor = accent.value;
    manifest.tags = tags.value;
    manifest.author = author.value;
    manifest.runtimeKnownSubfolders = runtime.value;
    manifest.defaultAgentId = defaultAgent.value;
    manifest.defaultHotkeys = hotkeys.value;
    manifest.comingSoon = comingSoon.value.value_or(false);

    const QJsonValue stats = object.value(QStringLiteral("stats"));
    if (!json::isAbsent(stats)) {
        if (!stats.isObject())
            return ManifestError::wrongValueType;
        TemplateStats decoded;
        if (auto error = decodeStats(stats.toObject(), decoded))
            return *error;
        manifest.stats = decoded;
    }

    const QJsonValue departments = object.value(QStringLiteral("departments"));
    if (!json::isAbsent(departments)) {
        if (!departments.isArray())
            return ManifestError::wrongValueType;
        QList<DepartmentPreview> previews;
        for (const QJsonValue& entry : departments.toArray()) {
            DepartmentPreview preview;
            if (auto error = decodePreview(entry, preview))
                return *error;
            previews.append(preview);
        }
        manifest.departments = previews;
    }
    return manifest;
}

} // namespace velmo
