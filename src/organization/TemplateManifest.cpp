#include "organization/TemplateManifest.h"

#include "core/StrictJsonReader.h"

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

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<ManifestError> decodeStats(const QJsonObject& object, TemplateStats& stats)
{
    StrictJsonReader in(object, QStringLiteral("stats"));
    for (auto [key, target] : {std::pair{"departmentCount", &stats.departmentCount},
                               std::pair{"agentCount", &stats.agentCount},
                               std::pair{"routineCount", &stats.routineCount}}) {
        const auto count = in.optionalInteger(key);
        if (in.failed())
            return ManifestError::wrongValueType;
        if (!count)
            return ManifestError::incompleteStats;
        *target = *count;
    }
    return std::nullopt;
}

std::optional<ManifestError> decodePreview(const QJsonValue& value, DepartmentPreview& preview)
{
    if (!value.isObject())
        return ManifestError::wrongValueType;
    StrictJsonReader in(value.toObject(), QStringLiteral("departments"));
    const auto id = in.optionalString("id");
    const auto name = in.optionalString("name");
    const auto description = in.optionalString("description");
    const auto agentCount = in.optionalInteger("agentCount");
    const auto known = in.optionalStringArray("knownSubfolders");
    if (in.failed())
        return ManifestError::wrongValueType;
    if (!id || !name)
        return ManifestError::incompleteDepartment;
    preview = {*id, *name, description, agentCount, known};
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
    StrictJsonReader in(object, {});

    TemplateManifest manifest;
    for (auto [key, target] : {std::pair{"id", &manifest.id}, std::pair{"version", &manifest.version},
                               std::pair{"name", &manifest.name}, std::pair{"description", &manifest.description},
                               std::pair{"icon", &manifest.icon}}) {
        const auto text = in.requiredString(key);
        if (in.failure() == StrictJsonReader::Failure::wrongType)
            return ManifestError::wrongValueType;
        if (!text)
            return ManifestError::missingRequiredKey;
        *target = *text;
    }

    manifest.accentColor = in.optionalString("accentColor");
    manifest.tags = in.optionalStringArray("tags");
    manifest.author = in.optionalString("author");
    manifest.runtimeKnownSubfolders = in.optionalStringArray("runtimeKnownSubfolders");
    manifest.defaultAgentId = in.optionalString("defaultAgentId");
    manifest.defaultHotkeys = in.optionalStringMap("defaultHotkeys");
    manifest.comingSoon = in.optionalBool("comingSoon").value_or(false);
    if (in.failed())
        return ManifestError::wrongValueType;

    const QJsonValue stats = object.value(QStringLiteral("stats"));
    if (!isAbsent(stats)) {
        if (!stats.isObject())
            return ManifestError::wrongValueType;
        TemplateStats decoded;
        if (auto error = decodeStats(stats.toObject(), decoded))
            return *error;
        manifest.stats = decoded;
    }

    const QJsonValue departments = object.value(QStringLiteral("departments"));
    if (!isAbsent(departments)) {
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
