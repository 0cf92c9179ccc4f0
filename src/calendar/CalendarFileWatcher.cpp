#include "calendar/CalendarFileWatcher.h"
#include "calendar/CalendarStorageService.h"
#include "core/Log.h"
#include <QDir>
#include <QFileInfo>

namespace velmo {

namespace {
constexpr std::chrono::milliseconds kLatency{500};
constexpr std::chrono::milliseconds kDebounce{500};

bool isAtOrBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}
} // namespace

CalendarFileWatcher::CalendarFileWatcher(QObject* parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounce);
    connect(&m_debounce, &QTimer::timeout, this, &CalendarFileWatcher::calendarDidChange);
    connect(&m_watcher, &RecursiveFileWatcher::changed, this, &CalendarFileWatcher::onPathsChanged);
}

CalendarFileWatcher::~CalendarFileWatcher() { stop(); }

void CalendarFileWatcher::start(const QString& orgPath)
{
    stop();
    m_orgPath = QDir::cleanPath(orgPath);
    m_eventsFolder = QDir::cleanPath(CalendarStorageService::eventsFolder(orgPath));
    watchNearest();
}

void CalendarFileWatcher::stop()
{
    m_debounce.stop();
    if (m_watcher.isWatching()) {
        m_watcher.stop();
        logInfo(calendar) << "watcher: stopped watching calendar directory";
    }
}

void CalendarFileWatcher::watchNearest()
{
    QString folder = m_eventsFolder;
    while (!QFileInfo(folder).isDir() && isAtOrBelow(folder, m_orgPath) && folder != m_orgPath)
        folder = QFileInfo(folder).path();
    if (!QFileInfo(folder).isDir()) {
        logError(calendar) << "watcher: failed to watch " << m_eventsFolder;
        return;
    }
    if (const auto error = m_watcher.start(folder, kLatency)) {
        logError(calendar) << "watcher: failed to watch " << m_eventsFolder << ": " << describe(*error);
        return;
    }
    logInfo(calendar) << "watcher: started watching calendar directory: " << folder;
}

void CalendarFileWatcher::onPathsChanged(const QStringList& paths)
{
    const bool watchingAncestor = m_watcher.root() != m_eventsFolder;
    const bool touchesEvents = std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
        // The root alone means events were lost: assume the calendar changed.
        return isAtOrBelow(path, m_eventsFolder) || path == m_watcher.root();
    });
    if (!touchesEvents)
        return;
    if (watchingAncestor && QFileInfo(m_eventsFolder).isDir()) {
        // The folder appeared: narrow the watch to it.
        m_watcher.stop();
        watchNearest();
    }
    m_debounce.start();
}

} // namespace velmo
