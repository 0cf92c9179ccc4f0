#include "persistence/WalCheckpointer.h"

#include "core/Log.h"

#include <sqlite3.h>

#include <chrono>

namespace velmo {

namespace {

// A restart that ran but could not finish waited as long as its connection
// waits, for a commit or a read that went on; one that met another
// checkpoint under way returned at once, without the log's size.
bool refusedByAReader(int result, int logPages)
{
    return result == SQLITE_BUSY && logPages >= 0;
}

// The connection's own wait for a lock, as its busy_timeout pragma set it.
int busyTimeoutOf(sqlite3* db)
{
    sqlite3_stmt* pragma = nullptr;
    int ms = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &pragma, nullptr) == SQLITE_OK && sqlite3_step(pragma) == SQLITE_ROW)
        ms = sqlite3_column_int(pragma, 0);
    sqlite3_finalize(pragma);
    return ms;
}

} // namespace

int WalCheckpointer::RestartWait::retry(void* self, int tries)
{
    auto* wait = static_cast<RestartWait*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        wait->start = now;
    if (now - wait->start >= std::chrono::milliseconds(kRestartWaitMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return 1;
}

WalCheckpointer::WalCheckpointer(sqlite3* writer, QString path)
    : m_writer(writer), m_writerBusyTimeoutMs(busyTimeoutOf(writer)), m_path(std::move(path))
{
    m_worker = std::thread([this] { run(); });
    // Replaces SQLite's automatic checkpoint, which is itself a WAL hook.
    sqlite3_wal_hook(m_writer, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_autocheckpoint(m_writer, kCheckpointPages);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

int WalCheckpointer::completedCheckpoints() const
{
    std::lock_guard lock(m_mutex);
    return m_completed;
}

int WalCheckpointer::onCommit(void* self, sqlite3* db, const char* schema, int walPages)
{
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (walPages >= kWriterCheckpointPages) {
        checkpointer->checkpointFarBehind(db, schema, walPages);
        checkpointer->m_nextRequestPages = kCheckpointPages;
        return SQLITE_OK;
    }
    // The log restarts from the top once a checkpoint has caught up; until
    // then the worker is woken once per kCheckpointPages of growth, not on
    // every commit, since a wake-up costs more than a small commit. The
    // page count alone cannot tell a restarted log whose first commit is
    // large from one that grew a little, so the worker says when it caught up.
    if (checkpointer->m_caughtUp.exchange(false, std::memory_order_acq_rel)
        || walPages < checkpointer->m_nextRequestPages - kCheckpointPages)
        checkpointer->m_nextRequestPages = kCheckpointPages;
    if (walPages >= checkpointer->m_nextRequestPages) {
        checkpointer->m_nextRequestPages = walPages + kCheckpointPages;
        checkpointer->requestCheckpoint();
    }
    return SQLITE_OK;
}

void WalCheckpointer::checkpointFarBehind(sqlite3* db, const char* schema, int walPages)
{
    if (walPages < m_writerRestartRefusedAt)
        m_writerRestartRefusedAt = 0; // the log started again since
    // A statement of this connection still reading holds the log itself: a
    // restart would wait for it to the end of the connection's busy timeout.
    bool readsTheLog = false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s && !readsTheLog; s = sqlite3_next_stmt(db, s))
        readsTheLog = sqlite3_stmt_busy(s);
    if (readsTheLog || walPages < m_writerRestartRefusedAt + kWriterCheckpointPages) {
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    // Waits for the commit under way and for the reads of the log to end,
    // as briefly as the worker does: the commit returns only after, and saves
    // run on the GUI thread, where the connection's own wait for a lock (a
    // reader holding an old snapshot keeps it to the end) would freeze the window.
    int logPages = -1;
    sqlite3_busy_handler(db, &RestartWait::retry, &m_writerWait);
    const int result = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_RESTART, &logPages, nullptr);
    sqlite3_busy_timeout(db, m_writerBusyTimeoutMs);
    m_writerRestartRefusedAt = refusedByAReader(result, logPages) ? walPages : 0;
}

void WalCheckpointer::requestCheckpoint()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_requested)
            return;
        m_requested = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::run()
{
    sqlite3* connection = nullptr;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_requested || m_stopping; });
        if (m_stopping)
            break;
        lock.unlock();
        const bool done = checkpoint(connection);
        lock.lock();
        m_requested = false;
        if (done)
            ++m_completed;
    }
    lock.unlock();
    sqlite3_close_v2(connection);
}

bool WalCheckpointer::checkpoint(sqlite3*& connection)
{
    if (!connection) {
        const QByteArray file = m_path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            logWarning(app) << QStringLiteral("persistence: background checkpoint connection failed: ")
                    + QString::fromUtf8(sqlite3_errmsg(connection));
            sqlite3_close_v2(connection);
            connection = nullptr;
            return false;
        }
        // This connection never writes rows, so it never checkpoints on its own.
        sqlite3_wal_autocheckpoint(connection, 0);
        // Passive checkpoints never wait; a restart waits kRestartWaitMs at most.
        sqlite3_busy_handler(connection, &RestartWait::retry, &m_workerWait);
    }
    int logPages = -1;
    int copiedPages = -1;
    int result = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
    // A connection finds out that the file is in WAL mode, and opens the
    // WAL, only when it first reads; until then a checkpoint on it copies
    // nothing and still answers SQLITE_OK. One read opens it for good.
    if (result == SQLITE_OK && logPages < 0) {
        result = sqlite3_exec(connection, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
    }
    if (result == SQLITE_OK) {
        restartLongLog(connection, logPages);
        if (logPages >= 0 && copiedPages == logPages)
            m_caughtUp.store(true, std::memory_order_release);
        return logPages >= 0;
    }
    if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
        logWarning(app) << QStringLiteral("persistence: background checkpoint failed: ")
                + QString::fromUtf8(sqlite3_errmsg(connection));
    return false;
}

void WalCheckpointer::restartLongLog(sqlite3* connection, int logPages)
{
    if (logPages < m_restartRefusedAt)
        m_restartRefusedAt = 0; // the log started again since
    if (logPages < kRestartPages || logPages < m_restartRefusedAt + kRestartPages)
        return;
    // Waits for the commit under way, holds later ones off while it copies
    // what came since the passive pass and waits for the reads of the log to
    // end. Busy, it leaves the log as it is, every copied page kept.
    int restartLog = -1;
    const int result = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_RESTART, &restartLog, nullptr);
    if (result == SQLITE_OK)
        m_caughtUp.store(true, std::memory_order_release);
    m_restartRefusedAt = refusedByAReader(result, restartLog) ? logPages : 0;
    if (result != SQLITE_OK && result != SQLITE_BUSY && result != SQLITE_LOCKED)
        logWarning(app) << QStringLiteral("persistence: restarting the log failed: ")
                + QString::fromUtf8(sqlite3_errmsg(connection));
}

} // namespace velmo
