#pragma once
// Watches an organization folder and asks for a reload 1.5 s after the last
// change to a ".md" file. Events are gathered for 1.0 s before the tree is
// compared with its last snapshot, so a burst of writes counts once. A
// ".velmo" folder directly inside the watched folder is ignored: the app
// writes its own reports and attachments there.
#include "agents/sessions/thread/Debounce.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace velmo {

class OrganizationFolderWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int kLatencyMs = 1000;
    static constexpr int kReloadDebounceMs = 1500;

    explicit OrganizationFolderWatch(QObject* parent = nullptr);

    void start(const QString& folder);
    void stop();
    bool isWatching() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }
    bool hasPendingReload() const { return m_debounce.isPending(); }
    // Compares the tree with its last snapshot now, as the gathered events do;
    // true when it changed and the reload was armed.
    bool checkNow();

    // Shorter delays for tests.
    void setDelays(int latencyMs, int debounceMs);
    // The reload's debounce (tests hold and flush it).
    Debounce& reloadDebounce() { return m_debounce; }

signals:
    void reloadRequested();

private:
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    using Snapshot = QHash<QString, FileStamp>;

    void onEvent();
    Snapshot scan(QStringList* folders) const;
    void rearm(const QStringList& folders, const QStringList& files);

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_latency;
    Debounce m_debounce{kReloadDebounceMs};
    Snapshot m_snapshot;
};

} // namespace velmo
