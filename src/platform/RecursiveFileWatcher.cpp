#include "platform/RecursiveFileWatcher.h"

#include "core/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace velmo {

QString describe(WatchError error)
{
    switch (error) {
    case WatchError::notAFolder: return QStringLiteral("The watched path is not a folder");
    case WatchError::inotifyUnavailable: return QStringLiteral("File watching is not available");
    case WatchError::watchLimitReached: return QStringLiteral("The system limit of watched folders is reached");
    }
    return {};
}

namespace {

constexpr quint32 kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

bool isUnder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

RecursiveFileWatcher::RecursiveFileWatcher(QObject* parent)
    : QObject(parent)
{
    m_latency.setSingleShot(true);
    connect(&m_latency, &QTimer::timeout, this, &RecursiveFileWatcher::flush);
}

RecursiveFileWatcher::~RecursiveFileWatcher()
{
    stop();
}

std::optional<WatchError> RecursiveFileWatcher::start(const QString& root, std::chrono::milliseconds latency)
{
    stop();
    const QFileInfo info(root);
    if (!info.isDir())
        return WatchError::notAFolder;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return WatchError::inotifyUnavailable;
    m_root = QDir::cleanPath(info.absoluteFilePath());
    m_latency.setInterval(latency);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &RecursiveFileWatcher::readEvents);
    if (!addWatch(m_root)) {
        const bool limit = errno == ENOSPC;
        stop();
        return limit ? WatchError::watchLimitReached : WatchError::inotifyUnavailable;
    }
    addTree(m_root, false);
    return std::nullopt;
}

void RecursiveFileWatcher::stop()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        // Closing an inotify instance waits for the kernel to retire its
        // watches, often tens of milliseconds: too long for the GUI thread.
        QThreadPool::globalInstance()->start([fd = m_fd] { ::close(fd); });
    }
    m_fd = -1;
    m_pathByWatch.clear();
    m_watchByPath.clear();
    m_pending.clear();
    m_latency.stop();
}

bool RecursiveFileWatcher::addWatch(const QString& folder)
{
    if (m_watchByPath.contains(folder))
        return true;
    const int watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kWatchMask);
    if (watch < 0) {
        if (errno == ENOSPC && !m_limitLogged) {
            m_limitLogged = true;
            logWarning(general) << QStringLiteral("watcher: %1 (%2)").arg(describe(WatchError::watchLimitReached), m_root);
        }
        return false;
    }
    // A folder moved away and back may keep its old watch number.
    const QString previous = m_pathByWatch.value(watch);
    if (!previous.isEmpty())
        m_watchByPath.remove(previous);
    m_pathByWatch.insert(watch, folder);
    m_watchByPath.insert(folder, watch);
    return true;
}

// Watches the folder and everything below it; a folder that appeared while we
// looked away may already hold files, so those are reported too.
void RecursiveFileWatcher::addTree(const QString& folder, bool reportContents)
{
    if (!addWatch(folder))
        return;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info = walk.fileInfo();
        if (info.isDir() && !info.isSymLink())
            addWatch(path);
        if (reportContents)
            record(path);
    }
}

void RecursiveFileWatcher::removeTree(const QString& folder)
{
    const QStringList watched = m_watchByPath.keys();
    for (const QString& path : watched) {
        if (!isUnder(path, folder))
            continue;
        const int watch = m_watchByPath.take(path);
        m_pathByWatch.remove(watch);
        inotify_rm_watch(m_fd, watch);
    }
}

void RecursiveFileWatcher::readEvents()
{
    alignas(struct inotify_event) char buffer[64 * 1024];
    while (m_fd >= 0) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
            handleEvent(event->wd, event->mask, name);
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

void RecursiveFileWatcher::handleEvent(int watch, quint32 mask, const QString& name)
{
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost: report the whole tree and pick up folders we missed.
        record(m_root);
        addTree(m_root, false);
        return;
    }
    const QString folder = m_pathByWatch.value(watch);
    if (folder.isEmpty())
        return;
    if (mask & IN_IGNORED) {
        m_pathByWatch.remove(watch);
        if (m_watchByPath.value(folder) == watch)
            m_watchByPath.remove(folder);
        return;
    }
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        record(folder);
        return;
    }
    const QString path = folder + QLatin1Char('/') + name;
    record(path);
    if (!(mask & IN_ISDIR))
        return;
    if (mask & (IN_MOVED_FROM | IN_DELETE))
        removeTree(path);
    if (mask & (IN_CREATE | IN_MOVED_TO))
        addTree(path, true);
}

void RecursiveFileWatcher::record(const QString& path)
{
    m_pending.insert(path);
    if (!m_latency.isActive())
        m_latency.start();
}

void RecursiveFileWatcher::flush()
{
    if (m_pending.isEmpty())
        return;
    QStringList paths(m_pending.begin(), m_pending.end());
    m_pending.clear();
    std::sort(paths.begin(), paths.end());
    emit changed(paths);
}

} // namespace velmo
