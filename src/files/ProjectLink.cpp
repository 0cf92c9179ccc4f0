#include "files/ProjectLink.h"

#include "files/ProjectContainment.h"
#include "platform/FileOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velmo {

std::optional<QString> ProjectLink::resolve(const QString& link, const QString& projectFolder)
{
    const QUrl url(link, QUrl::StrictMode);
    // Only a path relative to the project: no scheme, no host, no absolute path.
    if (projectFolder.isEmpty() || !url.isValid() || !url.isRelative() || !url.authority().isEmpty())
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString resolved = ProjectContainment::canonical(QDir(projectFolder).absoluteFilePath(path));
    if (!ProjectContainment::isStrictlyInside(resolved, projectFolder) || !QFileInfo(resolved).isFile())
        return std::nullopt;
    return resolved;
}

bool ProjectLink::open(const QString& link, const QString& projectFolder)
{
    const std::optional<QString> file = resolve(link, projectFolder);
    return file && FileOpener::open(*file);
}

} // namespace velmo
