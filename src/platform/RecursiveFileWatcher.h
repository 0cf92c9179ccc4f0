#pragma once
// Watches a folder and every folder below it (inotify): files created, removed,
// rewritten in place or moved, and new subfolders, which are watched at once.
// Events are gathered for `latency` after the first one of a batch and then
// reported together, each changed path once.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace velmo {

enum class WatchError { notAFolder, inotifyUnavailable, watchLimitReached };
QString describe(WatchError error);

class RecursiveFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit RecursiveFileWatcher(QObject* parent = nullptr);
    ~RecursiveFileWatcher() override;

    // Starts watching `root` (a restart replaces an earlier watch). Symbolic links
    // to folders are not followed. Returns the error when nothing can be watched.
    std::optional<WatchError> start(const QString& root, std::chrono::milliseconds latency);
    void stop();

    bool isWatching() const { return m_fd >= 0; }
    QString root() const { return m_root; }
    int watchedFolderCount() const { return static_cast<int>(m_pathByWatch.size()); }

signals:
    // Absolute paths, sorted; the root itself when events were lost.
    void changed(const QStringList& paths);

private:
    void readEvents();
    void handleEvent(int watch, quint32 mask, const QString& name);
    void addTree(const QString& folder, bool reportContents);
    bool addWatch(const QString& folder);
    void removeTree(const QString& folder);
    void record(const QString& path);
    void flush();

    int m_fd = -1;
    QString m_root;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QString> m_pathByWatch;
    QHash<QString, int> m_watchByPath;
    QSet<QString> m_pending;
    QTimer m_latency;
    bool m_limitLogged = false;
};

} // namespace velmo
