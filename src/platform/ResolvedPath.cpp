#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

namespace {

// realpath(3) itself: Qt's canonical path hands back the path unresolved when
// resolving fails for any reason but absence, which would look inside a folder
// while the kernel follows its links elsewhere.
std::optional<QString> realPath(const QString& path, int& error)
{
    error = 0;
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        error = EINVAL;
        return std::nullopt;
    }
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) {
        error = errno;
        return std::nullopt;
    }
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
}

QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

ResolvedFile::Failure failureOf(int error)
{
    switch (error) {
    case ENOENT: return ResolvedFile::Failure::notFound;
    case EACCES:
    case EPERM: return ResolvedFile::Failure::permissionDenied;
    case ELOOP:
    case ENOTDIR: return ResolvedFile::Failure::tooManyLinks; // a link where the path had none
    default: return ResolvedFile::Failure::other;
    }
}

} // namespace

std::optional<QString> resolvedPath(const QString& path)
{
    if (path.contains(QChar(u'\0')))
        return std::nullopt; // judged before cleaning: the kernel would stop at the NUL
    int error = 0;
    return realPath(absoluteClean(path), error);
}

std::optional<QString> resolvedPathAllowingMissing(const QString& path)
{
    if (path.contains(QChar(u'\0')))
        return std::nullopt;
    QString head = absoluteClean(path);
    QString tail;
    for (;;) {
        int error = 0;
        if (const auto resolved = realPath(head, error))
            return tail.isEmpty() ? *resolved : QDir::cleanPath(*resolved + u'/' + tail);
        // Only a part that is not there may stay unresolved; a dangling link
        // would lead wherever its target is created later.
        if ((error != ENOENT && error != ENOTDIR) || isLink(head) || head == u"/")
            return std::nullopt;
        const qsizetype slash = head.lastIndexOf(u'/');
        tail = head.mid(slash + 1) + (tail.isEmpty() ? QString() : u'/' + tail);
        head = slash <= 0 ? QStringLiteral("/") : head.left(slash);
    }
}

ResolvedFile::ResolvedFile(ResolvedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_failure(other.m_failure)
{
}

ResolvedFile& ResolvedFile::operator=(ResolvedFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_failure = other.m_failure;
    }
    return *this;
}

ResolvedFile::~ResolvedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ResolvedFile ResolvedFile::open(const QString& path)
{
    ResolvedFile file;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!path.startsWith(u'/') || path.contains(QChar(u'\0')) || parts.isEmpty() || parts.contains(QStringLiteral(".."))) {
        file.m_failure = Failure::other;
        return file;
    }
    int directory = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; directory >= 0 && i < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts.at(i));
        const bool last = i == parts.size() - 1;
        const int flags = last ? (O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                               : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int next = ::openat(directory, name.constData(), flags);
        const int error = errno;
        ::close(directory);
        if (next < 0) {
            file.m_failure = failureOf(error);
            return file;
        }
        directory = next;
    }
    if (directory < 0) {
        file.m_failure = failureOf(errno);
        return file;
    }
    struct stat st {};
    if (::fstat(directory, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(directory);
        file.m_failure = Failure::notRegular;
        return file;
    }
    file.m_fd = directory;
    return file;
}

ResolvedFile ResolvedFile::openResolving(const QString& path)
{
    if (path.contains(QChar(u'\0')))
        return failed(Failure::other);
    int error = 0;
    const auto resolved = realPath(absoluteClean(path), error);
    return resolved ? open(*resolved) : failed(failureOf(error));
}

ResolvedFile ResolvedFile::failed(Failure failure)
{
    ResolvedFile file;
    file.m_failure = failure;
    return file;
}

std::optional<QByteArray> ResolvedFile::readAtMost(qint64 limit) const
{
    if (m_fd < 0)
        return std::nullopt;
    QByteArray data;
    char buffer[65536];
    while (data.size() < limit) {
        const qint64 want = std::min<qint64>(sizeof buffer, limit - data.size());
        const ssize_t got = ::read(m_fd, buffer, size_t(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        data.append(buffer, got);
    }
    return data;
}

} // namespace velmo
