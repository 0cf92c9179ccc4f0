#pragma once
// Watches an organization's calendar events folder and says once that it
// changed, 0.5 s after a burst of changes settled (after the file watcher's
// own 0.5 s gathering). A missing events folder is watched through its
// nearest existing ancestor inside the organization folder and picked up
// when it appears.
#include "platform/RecursiveFileWatcher.h"
#include <QObject>
#include <QTimer>

namespace velmo {

class CalendarFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit CalendarFileWatcher(QObject* parent = nullptr);
    ~CalendarFileWatcher() override;

    void start(const QString& orgPath);
    void stop();
    bool isWatching() const { return m_watcher.isWatching(); }
    // The folder actually watched: the events folder, or an ancestor while it is missing.
    QString watchedFolder() const { return m_watcher.root(); }

signals:
    void calendarDidChange();

private:
    void watchNearest();
    void onPathsChanged(const QStringList& paths);

    RecursiveFileWatcher m_watcher;
    QTimer m_debounce;
    QString m_orgPath;
    QString m_eventsFolder;
};

} // namespace velmo
