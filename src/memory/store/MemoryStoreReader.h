#pragma once
// Reads of the memory graph off the GUI thread. One worker thread owns its own
// read-only SQLite connection to the service's store file (the WAL journal
// lets it read while the app's connection writes) and a service over it that
// is only ever handed out as const, so a job can read but never write. Jobs
// run one at a time, in the order they were asked for. A store with no file
// (an in-memory database) cannot be opened twice: its jobs run at once on the
// calling thread against the service itself.
#include "memory/store/MemoryService.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>

namespace velmo {

class MemoryStoreReader {
public:
    explicit MemoryStoreReader(const MemoryService& service);
    // Waits for the running job, then closes the connection on its own thread.
    ~MemoryStoreReader();
    MemoryStoreReader(const MemoryStoreReader&) = delete;
    MemoryStoreReader& operator=(const MemoryStoreReader&) = delete;

    bool runsOnWorker() const { return m_inline == nullptr; }

    // `job(const MemoryService&)` on the worker; its result through the future.
    template <typename Job>
    auto read(Job job) -> QFuture<std::invoke_result_t<Job&, const MemoryService&>>
    {
        using Result = std::invoke_result_t<Job&, const MemoryService&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        auto run = [this, promise, job = std::move(job)]() mutable {
            promise->addResult(job(workerService()));
            promise->finish();
        };
        if (m_inline)
            run();
        else
            m_pool.start(std::move(run));
        return future;
    }

    // Blocks until every job asked for so far has run.
    void waitForIdle() { m_pool.waitForDone(); }

private:
    // Made on the worker by its first job: the connection belongs to that thread.
    const MemoryService& workerService();

    const MemoryService* m_inline = nullptr;
    QString m_path;
    QString m_connectionName;
    QThreadPool m_pool; // one thread that never expires, so the connection stays on it
    std::unique_ptr<MemoryService> m_service;
};

} // namespace velmo
