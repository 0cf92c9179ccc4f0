#include "files/ProjectContainment.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

QString ProjectContainment::canonical(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    const QString direct = QFileInfo(clean).canonicalFilePath();
    if (!direct.isEmpty())
        return direct;
    // Walk up to the first part that exists.
    QString head = clean;
    QString tail;
    while (!head.isEmpty() && head != u"/") {
        const qsizetype slash = head.lastIndexOf(u'/');
        tail = head.mid(slash + 1) + (tail.isEmpty() ? QString() : u'/' + tail);
        head = slash <= 0 ? QStringLiteral("/") : head.left(slash);
        const QString resolved = QFileInfo(head).canonicalFilePath();
        if (!resolved.isEmpty())
            return QDir::cleanPath(resolved + u'/' + tail);
    }
    return clean;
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
    const QString resolved = info.isSymLink() ? QDir::cleanPath(canonical(info.absolutePath()) + u'/' + info.fileName())
                                              : canonical(clean);
    return below(resolved, canonical(root), false);
}

} // namespace velmo
