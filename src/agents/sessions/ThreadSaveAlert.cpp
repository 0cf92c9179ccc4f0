#include "agents/sessions/ThreadSaveAlert.h"

#include "core/Log.h"
#include "core/PrivatePath.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace velmo {

namespace {

constexpr char kSavedMark[] = "saved\n";

} // namespace

QString ThreadSaveAlert::lostText(const QString& storeFile)
{
    return QStringLiteral("When Velmo last ended, your conversations could not be saved to %1: what they showed after "
                          "saving stopped working was lost.")
        .arg(storeFile);
}

void ThreadSaveAlert::keepOutageMark(const QString& markFile, const QString& storeFile)
{
    m_markFile = markFile;
    QFile last(markFile);
    const bool lost = last.exists() && last.size() == 0;
    if (lost) {
        logWarning(agent) << QStringLiteral("persistence: the last run ended while conversations could not be saved");
        m_lostText = lostText(storeFile);
        emit changed();
    }
    if (m_failing.isEmpty())
        mark(true);
}

void ThreadSaveAlert::mark(bool saved)
{
    if (m_markFile.isEmpty())
        return;
    if (!saved) {
        // Emptying a file, or making an empty one where the start could write
        // none, takes no space, also on a full disk.
        if (!PrivatePath::makeFile(m_markFile) || !QFile::resize(m_markFile, 0))
            logWarning(agent) << QStringLiteral("persistence: could not mark the outage in %1").arg(m_markFile);
        return;
    }
    QFile current(m_markFile);
    if (PrivatePath::tightenFile(m_markFile) && current.open(QIODevice::ReadOnly) && current.readAll() == kSavedMark)
        return;
    // Written beside and put in place whole: an app that ends midway leaves
    // the mark as it was, never an empty one of an outage that never was.
    const QString fresh = m_markFile + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile file(fresh);
    const qint64 size = qstrlen(kSavedMark);
    if (!PrivatePath::makeFile(fresh) || !file.open(QIODevice::WriteOnly) || file.write(kSavedMark) != size
        || !file.flush() || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_markFile).constData()) != 0) {
        logWarning(agent) << QStringLiteral("persistence: could not mark in %1 that everything is saved").arg(m_markFile);
        QFile::remove(fresh);
    }
}

void ThreadSaveAlert::lossAccepted()
{
    if (!m_markFile.isEmpty())
        QFile::remove(m_markFile);
}

QString ThreadSaveAlert::actionText() const
{
    return hasUnsavedWork() || m_lostText.isEmpty() ? QStringLiteral("Try Again") : QStringLiteral("Dismiss");
}

QString ThreadSaveAlert::reasonOf(const StoreFailure& failure)
{
    const QString detail = failure.detail.isEmpty() ? describe(failure.error) : failure.detail.trimmed();
    struct Known {
        const char* engineText;
        const char* words;
    };
    static constexpr Known known[] = {
        {"database or disk is full", "the disk is full"},
        {"readonly database", "the file cannot be written (read-only)"},
        {"disk image is malformed", "the file is damaged"},
        {"disk I/O error", "the disk could not be written"},
        {"unable to open database", "the file cannot be opened"},
    };
    for (const Known& entry : known)
        if (detail.contains(QLatin1String(entry.engineText), Qt::CaseInsensitive))
            return QStringLiteral("%1 (%2)").arg(QLatin1String(entry.words), detail);
    return detail;
}

void ThreadSaveAlert::saveFailed(const QObject* writer, const QString& storeFile, const StoreFailure& failure)
{
    const bool first = m_failing.isEmpty();
    m_failing.insert(writer);
    if (!first)
        return;
    mark(false);
    m_text = QStringLiteral("Your conversations could not be saved to %1: %2. What you see is kept and is saved "
                            "as soon as writing works again.")
                 .arg(storeFile, reasonOf(failure));
    emit changed();
}

void ThreadSaveAlert::saved(const QObject* writer)
{
    if (!m_failing.remove(writer) || !m_failing.isEmpty())
        return;
    // Everything of this outage is written, unless a writer went away with its share.
    if (!m_lostInOutage)
        mark(true);
    m_lostInOutage = false;
    m_text.clear();
    emit changed();
}

void ThreadSaveAlert::forget(const QObject* writer)
{
    if (!m_failing.remove(writer))
        return;
    m_lostInOutage = true;
    if (!m_failing.isEmpty())
        return;
    m_text.clear();
    emit changed();
}

QString ThreadSaveAlert::quitText() const
{
    if (m_text.isEmpty())
        return {};
    return m_text + QStringLiteral(" If you quit now, what was not saved is lost.");
}

void ThreadSaveAlert::retry()
{
    if (!hasUnsavedWork() && !m_lostText.isEmpty()) {
        m_lostText.clear();
        emit changed();
    }
    emit retryRequested();
}

} // namespace velmo
