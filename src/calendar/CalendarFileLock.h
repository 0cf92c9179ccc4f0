#pragma once
// The exclusive lock every writer of the calendar's files holds around a
// read-modify-write: flock on "coordination/knowledge/calendar/.lock". The
// agents' calendar tools take the same lock through util-linux flock(1), so
// neither side can write over a change the other made after its read.
#include <QString>
#include <chrono>

namespace velmo {

class CalendarFileLock {
public:
    // Waits up to `timeout` for the lock; `isLocked()` tells whether it came.
    CalendarFileLock(const QString& lockPath, std::chrono::milliseconds timeout);
    ~CalendarFileLock();
    CalendarFileLock(const CalendarFileLock&) = delete;
    CalendarFileLock& operator=(const CalendarFileLock&) = delete;

    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace velmo
