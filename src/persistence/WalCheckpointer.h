#pragma once
// Moves a WAL store's checkpoints off the writing thread.
//
// With synchronous=NORMAL a commit only appends to the WAL; the two fsyncs a
// store pays happen at checkpoints, which SQLite runs inside the commit that
// crosses the WAL's size limit. The checkpointer turns that off on the
// writer's connection, watches the WAL's size after each commit, and lets its
// own connection on a worker thread copy the WAL back passively, so writers
// are never blocked. Should the worker fall far behind, the writer
// checkpoints itself, so the WAL stays bounded.
//
// A log copied back whole starts again from the top at the next commit that
// finds no transaction reading it. Connections committing back to back (the
// app beside another process of the user's) never leave that moment, and
// the log would grow without bound however much is copied (gigabytes in a
// minute, every read slower with it). Once it is long, the worker holds new
// commits off for a moment and waits, briefly, for the transactions reading
// it to end, so the next commit starts it afresh; far past its size, the
// writer does so itself.
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace velmo {

class WalCheckpointer {
public:
    // WAL pages after which the worker checkpoints (SQLite's own default).
    static constexpr int kCheckpointPages = 1000;
    // WAL pages after which the writer checkpoints itself.
    static constexpr int kWriterCheckpointPages = 16 * kCheckpointPages;
    // WAL pages after which the worker makes the log start again.
    static constexpr int kRestartPages = 4 * kCheckpointPages;
    // How long a restart (the worker's, or the writer's own) waits for a
    // commit or a read to end before it leaves the log as it is; commits
    // wait for it at most about twice this.
    static constexpr int kRestartWaitMs = 100;

    // Installs itself on `writer`, an open WAL connection to `path`.
    WalCheckpointer(sqlite3* writer, QString path);
    // Stops the worker and gives the writer back SQLite's own checkpoints;
    // call before the writer closes.
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Checkpoints the worker has completed, for tests.
    int completedCheckpoints() const;

private:
    // SQLite's own wait for a lock sleeps longer and longer between tries,
    // up to 100 ms. Connections committing back to back leave the write lock
    // free only for microseconds between commits, so a restart waiting that
    // way almost never gets it and the log grows on. A restart tries again
    // every few microseconds instead, for kRestartWaitMs at most.
    struct RestartWait {
        std::chrono::steady_clock::time_point start;
        static int retry(void* self, int tries);
    };

    static int onCommit(void* self, sqlite3* db, const char* schema, int walPages);
    // The writer's own checkpoint of a log far past its size: a restart,
    // unless one found the log still read within kWriterCheckpointPages.
    void checkpointFarBehind(sqlite3* db, const char* schema, int walPages);
    void requestCheckpoint();
    void run();
    bool checkpoint(sqlite3*& connection);
    void restartLongLog(sqlite3* connection, int logPages);

    sqlite3* m_writer;
    int m_writerBusyTimeoutMs; // the writer's wait for a lock, set back after its own restart
    RestartWait m_writerWait;   // the writer's own restart
    RestartWait m_workerWait;
    int m_nextRequestPages = kCheckpointPages; // touched by the writer only
    int m_writerRestartRefusedAt = 0;           // likewise, as m_restartRefusedAt is the worker's
    // Set by the worker when a checkpoint copied the whole log, so the next
    // commit may have restarted it.
    std::atomic<bool> m_caughtUp = false;
    // The log's length when a restart of the worker's last waited in vain:
    // a transaction holding an old snapshot costs commits one wait per
    // kRestartPages of growth, not one per checkpoint (worker only).
    int m_restartRefusedAt = 0;
    QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    int m_completed = 0;
    std::thread m_worker;
};

} // namespace velmo
