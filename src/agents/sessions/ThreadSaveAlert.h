#pragma once
// What the user is told when conversations cannot be written: nothing while
// saves succeed; from the first failed save until every writer that failed
// has saved again, one text naming the store's file and the reason. A later
// failure during the same outage changes nothing, so the user reads it once.
// What was not written stays with its writer (the session managers), which
// write it again on their own and when retry() is asked.
// Main thread only.
#include "persistence/StoreError.h"

#include <QObject>
#include <QSet>

namespace velmo {

class ThreadSaveAlert : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool hasUnsavedWork READ hasUnsavedWork NOTIFY changed)

public:
    using QObject::QObject;

    // The writer could not write its threads to the store file.
    void saveFailed(const QObject* writer, const QString& storeFile, const StoreFailure& failure);
    // The writer holds nothing unwritten any more.
    void saved(const QObject* writer);
    // A writer that goes away takes its share of the outage with it.
    void forget(const QObject* writer);

    // Empty while nothing is unwritten.
    QString text() const { return m_text; }
    bool hasUnsavedWork() const { return !m_failing.isEmpty(); }
    // What a quit with unwritten work says before it asks to try again.
    QString quitText() const;
    // The reason of a failure in words a user reads, the engine's own text after them.
    static QString reasonOf(const StoreFailure& failure);

public slots:
    // Every writer tries to write what it holds unwritten now.
    void retry();

signals:
    void changed();
    void retryRequested();

private:
    QSet<const QObject*> m_failing;
    QString m_text;
};

} // namespace velmo
