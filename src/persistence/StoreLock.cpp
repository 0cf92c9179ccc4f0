#include "persistence/StoreLock.h"

#include "core/PrivatePath.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

QString StoreLock::lockPath(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}

StoreLock::StoreLock(const QString& storePath)
{
    const QString path = lockPath(storePath);
    if (!PrivatePath::makeFolder(QFileInfo(path).absolutePath())) {
        m_failure = QStringLiteral("cannot create the private folder of ") + path;
        return;
    }
    // Close-on-exec: a tool the app starts must not hold the lock after the app ends.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0 || ::fchmod(m_fd, 0600) != 0) {
        m_failure = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    int status = 0;
    do
        status = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status == 0) {
        m_outcome = Outcome::held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        m_outcome = Outcome::heldByAnother;
        return;
    }
    m_failure = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace velmo
