#include "core/PrivatePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::PrivatePath {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// mkdir applies the umask: the mode is set again on the new folder.
bool makeOne(const QByteArray& path)
{
    if (::mkdir(path.constData(), kFolderMode) == 0)
        return ::chmod(path.constData(), kFolderMode) == 0;
    return errno == EEXIST;
}

// Only permissions are taken away: what the user took from the owner (a
// store made read-only) stays taken.
bool takeAway(const QByteArray& path, mode_t current, mode_t allowed)
{
    const mode_t wanted = current & allowed;
    return (current & 07777) == wanted || ::chmod(path.constData(), wanted) == 0;
}

} // namespace

bool makeFolder(const QString& folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(absolute).isDir()) {
        const QString parent = QFileInfo(absolute).path();
        if (parent != absolute && !QFileInfo(parent).isDir() && !makeFolder(parent))
            return false;
        if (!makeOne(QFile::encodeName(absolute)))
            return false;
    }
    struct stat status {};
    const QByteArray path = QFile::encodeName(absolute);
    if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return takeAway(path, status.st_mode, kFolderMode);
}

bool makeFile(const QString& file)
{
    // An existing file gets no descriptor here: closing one would drop the
    // POSIX locks another open of it holds in this process (SQLite's).
    const QByteArray path = QFile::encodeName(file);
    struct stat status {};
    if (::lstat(path.constData(), &status) == 0)
        return tightenFile(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return errno == EEXIST && tightenFile(file);
    const bool set = ::fchmod(fd, kFileMode) == 0;
    ::close(fd);
    return set;
}

bool tightenFile(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode))
        return true;
    return takeAway(path, status.st_mode, kFileMode);
}

} // namespace velmo::PrivatePath
