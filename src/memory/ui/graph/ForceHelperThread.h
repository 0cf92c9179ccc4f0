#pragma once
// One extra thread that runs a job when asked, for work split in two: the
// caller starts the job, does its own half, then waits for the helper's.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmo {

class ForceHelperThread {
public:
    ForceHelperThread();
    ~ForceHelperThread();
    ForceHelperThread(const ForceHelperThread&) = delete;
    ForceHelperThread& operator=(const ForceHelperThread&) = delete;

    void start(std::function<void()> job);
    void wait();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace velmo
