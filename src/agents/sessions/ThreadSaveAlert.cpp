#include "agents/sessions/ThreadSaveAlert.h"

namespace velmo {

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
    m_text = QStringLiteral("Your conversations could not be saved to %1: %2. What you see is kept and is saved "
                            "as soon as writing works again.")
                 .arg(storeFile, reasonOf(failure));
    emit changed();
}

void ThreadSaveAlert::saved(const QObject* writer)
{
    forget(writer);
}

void ThreadSaveAlert::forget(const QObject* writer)
{
    if (!m_failing.remove(writer) || !m_failing.isEmpty())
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
    emit retryRequested();
}

} // namespace velmo
