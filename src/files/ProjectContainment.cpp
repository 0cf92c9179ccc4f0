#include "files/ProjectContainment.h"

#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

QString ProjectContainment::canonical(const QString& path)
{
    return resolvedPathAllowingMissing(path).value_or(QString());
}

static bool below(const QString& path, const QString& root, bool allowEqual)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    if (path == root)
        return allowEqual;
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix);
}

bool ProjectContainment::isStrictlyInside(const QString& path, const QString& root)
{
    return below(canonical(path), canonical(root), false);
}

bool ProjectContainment::isInsideOrRoot(const QString& path, const QString& root)
{
    return below(canonical(path), canonical(root), true);
}

bool ProjectContainment::mayRemove(const QString& item, const QString& root)
{
    const QString clean = QDir::cleanPath(item);
    const QFileInfo info(clean);
    // The link itself: its folder resolved, its own name kept.
    const QString folder = canonical(info.absolutePath());
    if (folder.isEmpty())
        return false;
    const QString resolved = info.isSymLink() ? QDir::cleanPath(folder + u'/' + info.fileName()) : canonical(clean);
    return below(resolved, canonical(root), false);
}

ResolvedFile ProjectContainment::openFileInside(const QString& path, const QString& root)
{
    const QString resolved = canonical(path);
    if (!below(resolved, canonical(root), true))
        return ResolvedFile::failed(ResolvedFile::Failure::outside);
    return ResolvedFile::open(resolved);
}

} // namespace velmo
