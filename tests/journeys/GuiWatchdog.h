#pragma once
// Fails the journey with a message when the app's GUI thread stops answering
// or the process's memory grows past a bound. A frozen app would otherwise
// hold the journey (which runs on that same thread) until ctest kills it,
// with nothing said about why.
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmo::journey {

class GuiWatchdog {
public:
    // Watches from now on: the GUI thread must answer within `stall`, and the
    // resident memory may grow by at most `maxGrowthBytes` over what it is now.
    GuiWatchdog(std::chrono::milliseconds stall, qint64 maxGrowthBytes);
    ~GuiWatchdog();

    // The process's resident memory, from /proc/self/status.
    static qint64 residentBytes();
    qint64 startBytes() const { return m_startBytes; }
    // The longest the GUI thread has been silent so far, as the watch saw it.
    qint64 longestSilenceMs() const { return m_longestSilenceMs; }

private:
    void watch();

    const std::chrono::milliseconds m_stall;
    const qint64 m_maxGrowthBytes;
    const qint64 m_startBytes;
    QTimer m_beat;
    std::atomic<qint64> m_lastBeatMs;
    std::atomic<qint64> m_longestSilenceMs {0};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace velmo::journey
