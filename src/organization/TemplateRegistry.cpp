// The template registry: the templates of the project's "_templates" folder, else
// the application's own templates among its resources.
#include "organization/TemplateParserService.h"

#include "core/Log.h"
#include "core/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace velmo {

std::optional<QString> TemplateParserService::templatesDirectory(const QString& projectPath)
{
    const QString inProject = QDir(projectPath).filePath(QStringLiteral("_templates"));
    if (QFileInfo::exists(inProject))
        return inProject;
    const QString inResources = resourcePath(QStringLiteral("templates"));
    if (QFileInfo::exists(inResources))
        return inResources;
    return std::nullopt;
}

QList<TemplateManifest> TemplateParserService::loadTemplateManifests(const QString& templatesFolder)
{
    const QFileInfo info(templatesFolder);
    if (!info.exists()) {
        logDebug(template_) << QStringLiteral("registry: Templates directory not found: ") + templatesFolder;
        return {};
    }
    const QDir dir(templatesFolder);
    if (!info.isDir() || !info.isReadable()) {
        logError(template_) << QStringLiteral("registry: Failed to list templates directory");
        return {};
    }
    QList<TemplateManifest> manifests;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (!entry.isDir() || entry.isSymLink())
            continue;
        const QString manifestPath = QDir(entry.absoluteFilePath()).filePath(QStringLiteral("_template.json"));
        QFile file(manifestPath);
        if (QFileInfo(manifestPath).isDir() || !file.open(QIODevice::ReadOnly)) {
            logDebug(template_) << QStringLiteral("registry: No manifest at: ") + manifestPath;
            continue;
        }
        auto manifest = TemplateManifest::fromJson(file.readAll());
        if (!manifest) {
            logError(template_) << QStringLiteral("registry: Invalid manifest at %1: %2").arg(manifestPath, describe(manifest.error()));
            continue;
        }
        manifest.value().sourcePath = entry.absoluteFilePath();
        manifests.append(manifest.value());
    }
    std::stable_sort(manifests.begin(), manifests.end(), [](const TemplateManifest& a, const TemplateManifest& b) {
        const QList<uint> left = a.name.normalized(QString::NormalizationForm_C).toUcs4();
        const QList<uint> right = b.name.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    return manifests;
}

std::optional<TemplateManifest> TemplateParserService::legacyTemplateManifest(const QString& projectPath)
{
    const QString folder = QDir(projectPath).filePath(QStringLiteral("velmo-org"));
    if (!QFileInfo::exists(folder))
        return std::nullopt;
    TemplateManifest manifest;
    manifest.id = QStringLiteral("velmo-v1");
    manifest.version = QStringLiteral("0.9.0");
    manifest.name = QStringLiteral("Velmo");
    manifest.description = QStringLiteral("Media organization (legacy template)");
    manifest.icon = QStringLiteral("sparkles");
    manifest.accentColor = QStringLiteral("#3B82F6");
    manifest.tags = QStringList{QStringLiteral("media"), QStringLiteral("marketing")};
    manifest.author = QStringLiteral("Velmo");
    manifest.sourcePath = folder;
    return manifest;
}

} // namespace velmo
