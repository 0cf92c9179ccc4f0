#include "platform/Trash.h"

#include "core/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

struct TrashLocation {
    QString root;       // the trash folder (with files/ and info/)
    QString pathBase;   // Path= entries are relative to this folder ("" for absolute)
};

bool ensureTrashFolders(const QString& root)
{
    for (const char* sub : {"files", "info"}) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir().mkpath(folder))
            return false;
        ::chmod(QFile::encodeName(root).constData(), 0700);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return true;
}

dev_t deviceOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// Items on the home file system go to the home trash; others to
// "<mount point>/.Trash-<uid>", and to the home trash when that fails.
TrashLocation locationFor(const QString& path)
{
    const QString home = Trash::homeTrashPath();
    QDir().mkpath(home);
    if (deviceOf(path) == deviceOf(home))
        return {home, QString()};
    const QString top = QStorageInfo(QFileInfo(path).absolutePath()).rootPath();
    const QString topTrash = top + QStringLiteral("/.Trash-") + QString::number(::getuid());
    if (!top.isEmpty() && ensureTrashFolders(topTrash))
        return {topTrash, top};
    return {home, QString()};
}

// Claims a free name by creating its .trashinfo exclusively, as other trash tools do.
QString claimName(const QString& root, const QString& fileName, const QByteArray& infoBody)
{
    const QFileInfo parts(fileName);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? fileName
            : parts.completeSuffix().isEmpty() || parts.baseName().isEmpty()
                ? QStringLiteral("%1_%2").arg(fileName).arg(n)
                : QStringLiteral("%1_%2.%3").arg(parts.baseName()).arg(n).arg(parts.completeSuffix());
        const QByteArray infoPath = QFile::encodeName(root + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo"));
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = ::write(fd, infoBody.constData(), size_t(infoBody.size())) == infoBody.size();
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.constData());
            return {};
        }
        return candidate;
    }
    return {};
}

bool copyRecursively(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), to);
    if (!info.isDir())
        return info.isFile() && QFile::copy(from, to); // never a FIFO, socket or device
    if (!QDir().mkpath(to))
        return false;
    const QDir dir(from);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!copyRecursively(dir.filePath(name), to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

bool removeRecursively(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

QString describe(TrashError error)
{
    switch (error) {
    case TrashError::itemMissing: return QStringLiteral("The item does not exist");
    case TrashError::trashUnavailable: return QStringLiteral("The Trash is not available");
    case TrashError::moveFailed: return QStringLiteral("The item could not be moved to the Trash");
    }
    return {};
}

QString Trash::homeTrashPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QByteArray Trash::encodeInfoPath(const QString& path)
{
    return QFile::encodeName(path).toPercentEncoding("/");
}

Result<QString, TrashError> Trash::moveToTrash(const QString& path)
{
    const QFileInfo item(path);
    if (!item.exists() && !item.isSymLink())
        return TrashError::itemMissing;
    const QString absolute = item.absoluteFilePath();
    const TrashLocation location = locationFor(absolute);
    if (!ensureTrashFolders(location.root))
        return TrashError::trashUnavailable;

    const QString recorded = location.pathBase.isEmpty() ? absolute
        : QDir(location.pathBase).relativeFilePath(absolute);
    const QByteArray body = "[Trash Info]\nPath=" + encodeInfoPath(recorded) + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    const QString name = claimName(location.root, item.fileName(), body);
    if (name.isEmpty())
        return TrashError::trashUnavailable;

    const QString target = location.root + QStringLiteral("/files/") + name;
    const QString infoFile = location.root + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
    if (::rename(QFile::encodeName(absolute).constData(), QFile::encodeName(target).constData()) == 0)
        return target;
    // Another file system: copy, then remove the original.
    if (errno == EXDEV && copyRecursively(absolute, target) && removeRecursively(absolute))
        return target;
    removeRecursively(target);
    QFile::remove(infoFile);
    logWarning(app) << QStringLiteral("trash: could not move %1 to the Trash").arg(item.fileName());
    return TrashError::moveFailed;
}

} // namespace velmo
