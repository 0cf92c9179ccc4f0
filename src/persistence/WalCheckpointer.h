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
#include <QString>

#include <atomic>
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
    static int onCommit(void* self, sqlite3* db, const char* schema, int walPages);
    void requestCheckpoint();
    void run();
    bool checkpoint(sqlite3*& connection);

    sqlite3* m_writer;
    int m_nextRequestPages = kCheckpointPages; // touched by the writer only
    // Set by the worker when a checkpoint copied the whole log, so the next
    // commit may have restarted it.
    std::atomic<bool> m_caughtUp = false;
    QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    int m_completed = 0;
    std::thread m_worker;
};

} // namespace velmo
