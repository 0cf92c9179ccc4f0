#include "ForceHelperThread.h"

#include "LayoutThreadPriority.h"

namespace velmo {

ForceHelperThread::ForceHelperThread()
    : m_thread([this] {
        lowerCallingThreadPriority();
        run();
    })
{
}

ForceHelperThread::~ForceHelperThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ForceHelperThread::start(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_busy = true;
    }
    m_changed.notify_all();
}

void ForceHelperThread::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

void ForceHelperThread::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_busy; });
        if (m_stop)
            return;
        lock.unlock();
        m_job();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace velmo
