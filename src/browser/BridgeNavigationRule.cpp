#include "browser/BridgeNavigationRule.h"

#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

bool BridgeNavigationRule::allows(const QUrl& url) const
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("file") || !url.host().isEmpty())
        return false;
    if (adminMode)
        return true;
    if (projectFolder.isEmpty())
        return false;
    // Resolved by realpath: a path that cannot be resolved is refused.
    const QString root = resolvedPath(projectFolder).value_or(QString());
    const QString path = resolvedPath(url.toLocalFile()).value_or(QString());
    if (root.isEmpty() || path.isEmpty())
        return false;
    // Compared by whole path components: /p/proj-old is not inside /p/proj.
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace velmo
