#pragma once
// One app per store: an exclusive lock on a file beside the store, in its
// private folder, taken before anything opens the store and held until the
// process ends, however it ends (the kernel releases it with the process).
#include <QString>

namespace velmo {

class StoreLock {
public:
    enum class Outcome { held, heldByAnother, notCreated };

    // Tries once, without waiting.
    explicit StoreLock(const QString& storePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    Outcome outcome() const { return m_outcome; }
    // Why the lock file could not be made (notCreated), else empty.
    QString failure() const { return m_failure; }
    static QString lockPath(const QString& storePath);

private:
    int m_fd = -1;
    Outcome m_outcome = Outcome::notCreated;
    QString m_failure;
};

} // namespace velmo
