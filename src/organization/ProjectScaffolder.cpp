#include "organization/ProjectScaffolder.h"

#include "core/Log.h"
#include "core/Resources.h"
#include "organization/ProjectMarker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo {

QString describe(ScaffoldError error)
{
    switch (error) {
    case ScaffoldError::cannotCreateFolder: return QStringLiteral("A folder could not be created");
    case ScaffoldError::cannotWriteFile: return QStringLiteral("A file could not be written");
    case ScaffoldError::cannotListTemplate: return QStringLiteral("The template folder could not be listed");
    case ScaffoldError::cannotCopyItem: return QStringLiteral("A template file could not be copied");
    case ScaffoldError::outsideProject: return QStringLiteral("The destination leads outside the project folder");
    case ScaffoldError::fileTooLarge: return QStringLiteral("A template file is too large");
    }
    return {};
}

namespace {

// Something is there, a dangling symbolic link included.
bool pathOccupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void skipLink(const QString& path)
{
    logWarning(project) << QStringLiteral("scaffold: skipped symbolic link ") + path;
}

std::optional<ScaffoldError> copyFile(const QFileInfo& source, const QString& target)
{
    if (source.size() > ProjectScaffolder::kMaxTemplateFileBytes)
        return ScaffoldError::fileTooLarge;
    if (!QFile::copy(source.absoluteFilePath(), target))
        return ScaffoldError::cannotCopyItem;
    return std::nullopt;
}

// A whole folder, hidden entries included; links are left out.
std::optional<ScaffoldError> copyFolder(const QString& source, const QString& target)
{
    if (!QDir().mkdir(target))
        return ScaffoldError::cannotCopyItem;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString into = QDir(target).filePath(entry.fileName());
        if (entry.isSymLink()) {
            skipLink(entry.absoluteFilePath());
            continue;
        }
        auto error = entry.isDir() ? copyFolder(entry.absoluteFilePath(), into) : copyFile(entry, into);
        if (error)
            return error;
    }
    return std::nullopt;
}

std::optional<ScaffoldError> writeNewFile(const QString& path, const QByteArray& bytes)
{
    if (pathOccupied(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        return ScaffoldError::cannotWriteFile;
    return std::nullopt;
}

} // namespace

std::optional<ScaffoldError> ProjectScaffolder::copyMissingItems(const QString& source, const QString& destination)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir() || sourceInfo.isSymLink() || !sourceInfo.isReadable())
        return ScaffoldError::cannotListTemplate;
    for (const QFileInfo& entry : QDir(source).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink()) {
            skipLink(entry.absoluteFilePath());
            continue;
        }
        const QString target = QDir(destination).filePath(entry.fileName());
        const QFileInfo targetInfo(target);
        if (targetInfo.isSymLink())
            continue; // never merged into or replaced: it may lead outside the project
        if (pathOccupied(target)) {
            if (entry.isDir() && targetInfo.isDir()) {
                if (auto error = copyMissingItems(entry.absoluteFilePath(), target))
                    return error;
            }
            continue;
        }
        auto error = entry.isDir() ? copyFolder(entry.absoluteFilePath(), target) : copyFile(entry, target);
        if (error)
            return error;
    }
    return std::nullopt;
}

std::optional<ScaffoldError> ProjectScaffolder::scaffoldProject(const QString& templateFolder,
                                                                const QString& projectFolder, const QString& templateId)
{
    const QDir project(projectFolder);
    const QString velmo = project.filePath(QStringLiteral(".velmo"));
    const QString organization = QDir(velmo).filePath(QStringLiteral("organization"));
    if (QFileInfo(velmo).isSymLink() || QFileInfo(organization).isSymLink())
        return ScaffoldError::outsideProject;
    if (!QDir().mkpath(organization))
        return ScaffoldError::cannotCreateFolder;

    if (auto error = writeNewFile(QDir(velmo).filePath(QStringLiteral(".gitignore")), QByteArrayLiteral("*\n")))
        return error;
    if (auto error = copyMissingItems(templateFolder, organization))
        return error;
    const ProjectMarker marker = ProjectMarker::make(templateId, QDateTime::currentDateTimeUtc());
    return writeNewFile(QDir(velmo).filePath(QStringLiteral("config.json")), marker.toJson());
}

std::optional<QString> ProjectScaffolder::templateSourceURL(const QString& projectPath, const QString& templateId)
{
    const QString folderName =
        templateId == QLatin1String("minimal") ? QStringLiteral("velmo-org-minimal") : QStringLiteral("velmo-org");
    const QString inProject = QDir(projectPath).filePath(folderName);
    if (pathOccupied(inProject))
        return inProject;
    const QString resources = resourcePath(QStringLiteral("templates"));
    if (!QFileInfo(resources).isDir())
        return std::nullopt;
    const QString inResources = QDir(resources).filePath(folderName);
    if (pathOccupied(inResources))
        return inResources;
    return std::nullopt;
}

} // namespace velmo
