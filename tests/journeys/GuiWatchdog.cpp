#include "GuiWatchdog.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmo::journey {

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

GuiWatchdog::GuiWatchdog(std::chrono::milliseconds stall, qint64 maxGrowthBytes)
    : m_stall(stall), m_maxGrowthBytes(maxGrowthBytes), m_startBytes(residentBytes()), m_lastBeatMs(nowMs())
{
    // The beat runs on the GUI thread: it stops when that thread stops answering.
    m_beat.setInterval(100);
    QObject::connect(&m_beat, &QTimer::timeout, [this] { m_lastBeatMs = nowMs(); });
    m_beat.start();
    m_thread = std::thread([this] { watch(); });
}

GuiWatchdog::~GuiWatchdog()
{
    m_stop = true;
    m_thread.join();
}

qint64 GuiWatchdog::residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void GuiWatchdog::watch()
{
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 silentMs = nowMs() - m_lastBeatMs;
        m_longestSilenceMs = std::max(m_longestSilenceMs.load(), silentMs);
        const qint64 growth = residentBytes() - m_startBytes;
        if (silentMs > m_stall.count() || growth > m_maxGrowthBytes) {
            // The GUI thread cannot report this: say it here and end the run.
            std::fprintf(stderr, "FAIL! the app stopped answering: its GUI thread silent for %lld ms, memory grown by %lld MB\n",
                         static_cast<long long>(silentMs), static_cast<long long>(growth >> 20));
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace velmo::journey
