#include "core/BufferedLogWriter.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace velmo {

namespace {

// A child that shares the descriptor can make it non-blocking for every
// process that holds it (node does so with its standard error, and the
// highlighter's worker writes to the app's): a full pipe then answers EAGAIN,
// and the lines wait until its reader takes some, as on a blocking one, instead of being lost.
void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};
            if (::poll(&writable, 1, -1) < 0 && errno != EINTR)
                return;
            continue;
        }
        if (written <= 0)
            return; // a closed descriptor: the lines have nowhere to go
        data += written;
        left -= written;
    }
}

// How long the writer gathers lines after writing a batch.
constexpr std::chrono::milliseconds kGatherTime{2};

class LogLineWriter {
public:
    explicit LogLineWriter(int fd)
        : m_fd(fd)
        , m_thread([this] { run(); })
    {
    }

    // Writes what is left and ends the thread; later lines are written on
    // the thread that logs them, as a thread may still be inside the handler.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void append(QByteArray&& line)
    {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            ++m_appended;
            if (m_stopping) {
                writeAll(m_fd, line);
                m_writtenCount = m_appended;
                return;
            }
            wake = m_pending.isEmpty() && m_idle;
            m_pending.append(line);
        }
        // Only an idle writer needs waking; a busy one takes the line on its next round.
        if (wake)
            m_wake.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        const quint64 target = m_appended;
        ++m_flushWaiters;
        m_wake.notify_one();
        m_written.wait(lock, [&] { return m_writtenCount >= target; });
        --m_flushWaiters;
    }

    // From a handler that is about to end the process: writes on the calling
    // thread, while the writer thread cannot write anything after it.
    void writeNow(const QByteArray& line)
    {
        flush();
        std::lock_guard lock(m_mutex);
        writeAll(m_fd, line);
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_idle = true;
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.isEmpty(); });
            m_idle = false;
            if (m_pending.isEmpty() && m_stopping) {
                m_idle = false;
                return;
            }
            QByteArray batch;
            batch.swap(m_pending);
            const quint64 upTo = m_appended;
            lock.unlock();
            writeAll(m_fd, batch);
            lock.lock();
            m_writtenCount = upTo;
            m_written.notify_all();
            // Lines that come in the meantime wait for the next round without
            // waking this thread: a busy caller pays for no wake-up per line.
            m_wake.wait_for(lock, kGatherTime, [this] { return m_stopping || m_flushWaiters > 0; });
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    QByteArray m_pending;
    quint64 m_appended = 0;
    quint64 m_writtenCount = 0;
    int m_flushWaiters = 0;
    bool m_idle = false;
    bool m_stopping = false;
    std::thread m_thread;
};

std::mutex g_installMutex;
LogLineWriter* g_writer = nullptr;
// The handler reads this, not g_writer, which uninstalling clears while a
// late caller may still be inside the handler.
std::atomic<LogLineWriter*> g_handlerWriter = nullptr;
QtMessageHandler g_handlerBefore = nullptr;

void writeLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The text Qt's own handler writes, with its message pattern.
    const QString formatted = qFormatLogMessage(type, context, message);
    if (formatted.isNull())
        return;
    QByteArray line = formatted.toLocal8Bit();
    line.append('\n');
    LogLineWriter* writer = g_handlerWriter.load();
    if (type == QtFatalMsg)
        writer->writeNow(line); // Qt aborts as soon as this returns
    else
        writer->append(std::move(line));
}

void stopAtExit()
{
    uninstallBufferedLogWriter();
}

} // namespace

void installBufferedLogWriter(int fd)
{
    std::lock_guard lock(g_installMutex);
    if (g_writer)
        return;
    g_writer = new LogLineWriter(fd);
    g_handlerWriter = g_writer;
    g_handlerBefore = qInstallMessageHandler(writeLogLine);
    static const bool registered = (std::atexit(stopAtExit), true);
    Q_UNUSED(registered);
}

void flushLogLines()
{
    std::lock_guard lock(g_installMutex);
    if (g_writer)
        g_writer->flush();
}

void uninstallBufferedLogWriter()
{
    std::lock_guard lock(g_installMutex);
    if (!g_writer)
        return;
    qInstallMessageHandler(g_handlerBefore);
    // Kept, not freed: a thread that fetched the handler just before may still call it.
    std::exchange(g_writer, nullptr)->stop();
}

} // namespace velmo
