#pragma once
// What the user is told when conversations cannot be written: nothing while
// saves succeed; from the first failed save until every writer that failed
// has saved again, one text naming the store's file and the reason. A later
// failure during the same outage changes nothing, so the user reads it once.
// What was not written stays with its writer (the session managers), which
// write it again on their own and when retry() is asked.
// An app that ends during an outage without asking (a signal: a logout, a
// shutdown; a kill) cannot write that it lost work, the disk being full: a
// mark file beside the store is emptied as the outage begins (which takes no
// space) and filled again as it ends, so the next start finds an empty mark
// and tells the user until they dismiss it.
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
    // Keeps the mark in `markFile`, and reads what the last run left there.
    void keepOutageMark(const QString& markFile, const QString& storeFile);
    // The user chose to quit without what could not be written: the next
    // start has nothing to tell of it.
    void lossAccepted();

    // Empty while nothing is unwritten and nothing was lost at the last run's end.
    QString text() const { return m_text.isEmpty() ? m_lostText : m_text; }
    bool hasUnsavedWork() const { return !m_failing.isEmpty(); }
    // What the banner's button does: try again while something is unwritten, else dismiss.
    QString actionText() const;
    // The text a start tells when the last run ended while writes failed.
    static QString lostText(const QString& storeFile);
    // What a quit with unwritten work says before it asks to try again.
    QString quitText() const;
    // The reason of a failure in words a user reads, the engine's own text after them.
    static QString reasonOf(const StoreFailure& failure);

public slots:
    // Every writer tries to write what it holds unwritten now; with nothing
    // unwritten, the notice of what the last run lost goes.
    void retry();

signals:
    void changed();
    void retryRequested();

private:
    void mark(bool saved);

    QSet<const QObject*> m_failing;
    QString m_text;
    QString m_lostText;
    QString m_markFile;
    bool m_lostInOutage = false; // a writer went away with work unwritten
};

} // namespace velmo
