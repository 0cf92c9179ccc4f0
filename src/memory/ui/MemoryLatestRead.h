#pragma once
// One view's store reads on the worker: only the newest read asked for counts.
// A job still queued when a newer one is asked for is skipped on the worker,
// and a result that arrives after a newer read was asked for is dropped, so a
// burst of filter changes costs one read and the lists never step back to an
// older answer. Results are published on the owner's (GUI) thread.
#include "memory/store/MemoryStoreReader.h"

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

namespace velmo {

class MemoryLatestRead {
public:
    explicit MemoryLatestRead(QObject* owner) : m_owner(owner) {}

    // `job(const MemoryService&)` runs on the worker and must capture values
    // only; `publish(result)` runs on the owner's thread.
    template <typename Job, typename Publish>
    void run(MemoryStoreReader& reader, Job job, Publish publish)
    {
        using Result = std::invoke_result_t<Job&, const MemoryService&>;
        const quint64 generation = ++*m_generation;
        auto future = reader.read([latest = m_generation, generation, job = std::move(job)](
                                      const MemoryService& service) mutable -> std::optional<Result> {
            if (latest->load() != generation)
                return std::nullopt;
            return job(service);
        });
        ++m_inFlight;
        auto* watcher = new QFutureWatcher<std::optional<Result>>(m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, m_owner,
                         [this, watcher, generation, publish = std::move(publish)]() mutable {
                             watcher->deleteLater();
                             --m_inFlight;
                             auto result = watcher->result();
                             if (result && generation == m_generation->load())
                                 publish(std::move(*result));
                         });
        watcher->setFuture(future);
    }

    // Drops every read asked for so far.
    void forget() { ++*m_generation; }
    // A read was asked for and its answer has not been handled yet.
    bool busy() const { return m_inFlight > 0; }

private:
    QObject* m_owner;
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    int m_inFlight = 0;
};

} // namespace velmo
