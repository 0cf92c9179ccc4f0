#pragma once
// The manifest "_template.json" of an organization or template folder.
#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct TemplateStats {
    qint64 departmentCount = 0;
    qint64 agentCount = 0;
    qint64 routineCount = 0;

    bool operator==(const TemplateStats&) const = default;
};

struct DepartmentPreview {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<qint64> agentCount;
    std::optional<QStringList> knownSubfolders;

    bool operator==(const DepartmentPreview&) const = default;
};

enum class ManifestError { notJson, notObject, missingRequiredKey, wrongValueType, incompleteStats, incompleteDepartment };
QString describe(ManifestError error);

struct TemplateManifest {
    QString id;
    QString version;
    QString name;
    QString description;
    QString icon;
    std::optional<QString> accentColor;
    std::optional<QStringList> tags;
    std::optional<QString> author;
    std::optional<QList<DepartmentPreview>> departments;
    std::optional<TemplateStats> stats;
    std::optional<QStringList> runtimeKnownSubfolders;
    std::optional<QString> defaultAgentId;
    std::optional<QMap<QString, QString>> defaultHotkeys;
    std::optional<QString> sourcePath; // never in JSON: the folder it was read from
    bool comingSoon = false;

    // Decodes the bytes of "_template.json"; fails as a whole on any ill-typed key.
    static Result<TemplateManifest, ManifestError> fromJson(const QByteArray& bytes);

    bool operator==(const TemplateManifest&) const = default;
};

} // namespace velmo
