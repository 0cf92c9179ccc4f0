#include "platform/FileService.h"

#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace velmo {
namespace {

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

FileServiceError errorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return FileServiceError::sourceMissing;
    case EEXIST:
    case ENOTEMPTY: return FileServiceError::destinationExists;
    case EACCES:
    case EPERM: return FileServiceError::permissionDenied;
    default: return FileServiceError::operationFailed;
    }
}

// Copies a file or a folder with its contents; never replaces an existing item.
bool copyRecursively(const QString& from, const QString& to, int& error)
{
    const QFileInfo info(from);
    if (exists(to)) {
        error = EEXIST;
        return false;
    }
    if (info.isSymLink()) {
        error = EIO;
        return QFile::link(info.symLinkTarget(), to);
    }
    if (!info.isDir()) {
        // Only regular files: a FIFO would block the copy, a device never end it.
        if (!info.isFile()) {
            error = EINVAL;
            return false;
        }
        error = EIO;
        return QFile::copy(from, to);
    }
    if (!QDir().mkdir(to)) {
        error = EIO;
        return false;
    }
    const QDir dir(from);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!copyRecursively(dir.filePath(name), to + QLatin1Char('/') + name, error))
            return false;
    }
    return true;
}

} // namespace

QString describe(FileServiceError error)
{
    switch (error) {
    case FileServiceError::sourceMissing: return QStringLiteral("The item does not exist");
    case FileServiceError::destinationExists: return QStringLiteral("An item with that name already exists");
    case FileServiceError::permissionDenied: return QStringLiteral("Permission denied");
    case FileServiceError::operationFailed: return QStringLiteral("The file operation failed");
    case FileServiceError::trashFailed: return QStringLiteral("The item could not be moved to the Trash");
    }
    return {};
}

QString FileService::uniqueDestination(const QString& fileName, const QString& folder)
{
    const QString candidate = QDir(folder).filePath(fileName);
    if (!exists(candidate))
        return candidate;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0; // a leading dot names a hidden file, not an extension
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot + 1) : QString();
    for (int n = 1;; ++n) {
        const QString name = hasExtension ? QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(extension)
                                          : QStringLiteral("%1-%2").arg(stem).arg(n);
        const QString next = QDir(folder).filePath(name);
        if (!exists(next))
            return next;
    }
}

Result<QString, FileServiceError> FileService::moveItem(const QString& source, const QString& destinationFolder)
{
    if (!exists(source))
        return FileServiceError::sourceMissing;
    const QString target = uniqueDestination(QFileInfo(source).fileName(), destinationFolder);
    // RENAME_NOREPLACE: a name that appeared since the check is an error, never overwritten.
    if (::renameat2(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
            RENAME_NOREPLACE) == 0)
        return target;
    if (errno != EXDEV)
        return errorFromErrno(errno);
    int error = 0;
    if (!copyRecursively(source, target, error))
        return errorFromErrno(error);
    const QFileInfo info(source);
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(source).removeRecursively() : QFile::remove(source);
    if (!removed)
        return FileServiceError::operationFailed;
    return target;
}

Result<QString, FileServiceError> FileService::copyItem(const QString& source, const QString& destinationFolder)
{
    if (!exists(source))
        return FileServiceError::sourceMissing;
    const QString target = uniqueDestination(QFileInfo(source).fileName(), destinationFolder);
    int error = 0;
    if (!copyRecursively(source, target, error))
        return errorFromErrno(error);
    return target;
}

Result<QString, FileServiceError> FileService::moveToTrash(const QString& path)
{
    const auto trashed = Trash::moveToTrash(path);
    if (trashed)
        return trashed.value();
    return trashed.error() == TrashError::itemMissing ? FileServiceError::sourceMissing : FileServiceError::trashFailed;
}

} // namespace velmo
