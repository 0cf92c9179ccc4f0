#include "organization/ui/OrgPaths.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

QString canonicalOrCleanPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString rest;
    QString probe = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    while (!probe.isEmpty()) {
        const QString canonical = QFileInfo(probe).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        rest = rest.isEmpty() ? probe.mid(slash + 1) : probe.mid(slash + 1) + QLatin1Char('/') + rest;
        probe = probe.left(slash);
    }
    return QDir::cleanPath(path);
}

bool isPathInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString file = canonicalOrCleanPath(path);
    QString root = canonicalOrCleanPath(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return file.startsWith(root);
}

QString displayPathInFolder(const QString& path, const QString& folder)
{
    if (isPathInsideFolder(path, folder)) {
        const QString root = canonicalOrCleanPath(folder);
        return canonicalOrCleanPath(path).mid(root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1));
    }
    return QFileInfo(path).fileName();
}

} // namespace velmo
