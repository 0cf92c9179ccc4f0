#include "agents/sessions/OrganizationFolderWatch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace velmo {

OrganizationFolderWatch::OrganizationFolderWatch(QObject* parent)
    : QObject(parent)
{
    m_latency.setSingleShot(true);
    m_latency.setInterval(kLatencyMs);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &OrganizationFolderWatch::onEvent);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &OrganizationFolderWatch::onEvent);
    connect(&m_latency, &QTimer::timeout, this, &OrganizationFolderWatch::checkNow);
    connect(&m_debounce, &Debounce::fired, this, &OrganizationFolderWatch::reloadRequested);
}

void OrganizationFolderWatch::setDelays(int latencyMs, int debounceMs)
{
    m_latency.setInterval(latencyMs);
    m_debounce.setDelay(debounceMs);
}

void OrganizationFolderWatch::start(const QString& folder)
{
    stop();
    m_folder = QDir(folder).absolutePath();
    QStringList folders;
    m_snapshot = scan(&folders);
    rearm(folders, m_snapshot.keys());
}

void OrganizationFolderWatch::stop()
{
    m_latency.stop();
    m_debounce.cancel();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_snapshot.clear();
    m_folder.clear();
}

void OrganizationFolderWatch::onEvent()
{
    if (isWatching() && !m_latency.isActive())
        m_latency.start();
}

bool OrganizationFolderWatch::checkNow()
{
    if (!isWatching())
        return false;
    QStringList folders;
    Snapshot now = scan(&folders);
    rearm(folders, now.keys());
    const bool changed = now != m_snapshot;
    if (changed)
        m_debounce.arm(); // re-arming pushes the reload past the last change
    m_snapshot = std::move(now);
    return changed;
}

OrganizationFolderWatch::Snapshot OrganizationFolderWatch::scan(QStringList* folders) const
{
    Snapshot snapshot;
    const QDir root(m_folder);
    folders->append(m_folder);
    QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative == QLatin1String(".velmo") || relative.startsWith(QLatin1String(".velmo/")))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            folders->append(path);
        else if (info.isFile() && info.suffix().compare(QLatin1String("md"), Qt::CaseInsensitive) == 0)
            snapshot.insert(path, FileStamp{info.size(), info.lastModified()});
    }
    return snapshot;
}

void OrganizationFolderWatch::rearm(const QStringList& folders, const QStringList& files)
{
    const QStringList watchedFolders = m_watcher.directories();
    const QStringList watchedFiles = m_watcher.files();
    for (const auto& folder : folders)
        if (!watchedFolders.contains(folder))
            m_watcher.addPath(folder);
    // Files are watched too, so a file rewritten in place is seen.
    for (const auto& file : files)
        if (!watchedFiles.contains(file))
            m_watcher.addPath(file);
}

} // namespace velmo
