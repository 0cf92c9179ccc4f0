#include "calendar/CalendarFileLock.h"
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmo {

CalendarFileLock::CalendarFileLock(const QString& lockPath, std::chrono::milliseconds timeout)
{
    const QByteArray path = QFile::encodeName(lockPath);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    // flock has no timeout of its own: poll without blocking until the deadline.
    while (true) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (waited.elapsed() >= timeout.count())
            return;
        QThread::msleep(10);
    }
}

CalendarFileLock::~CalendarFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor releases the lock
}

} // namespace velmo
