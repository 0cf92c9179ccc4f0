#include "ForceLayoutWorker.h"

#include "LayoutThreadPriority.h"

#include <algorithm>
#include <chrono>

namespace velmo {

ForceLayoutWorker::ForceLayoutWorker(ForceParameters parameters)
    : m_sim(parameters)
{
    // Larger graphs share the many-body sum with a helper; positions stay the same.
    m_sim.setThreadCount(2);
    m_thread = std::thread([this] {
        lowerCallingThreadPriority();
        run();
    });
}

ForceLayoutWorker::~ForceLayoutWorker()
{
    {
        std::lock_guard lock(m_inboxMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ForceLayoutWorker::post(Message message)
{
    {
        std::lock_guard lock(m_inboxMutex);
        m_inbox.push_back(std::move(message));
    }
    m_wake.notify_all();
}

void ForceLayoutWorker::setContent(const QStringList& ids, const QList<std::pair<QString, QString>>& links)
{
    post([this, ids, links] { applyContent(ids, links); });
}

void ForceLayoutWorker::pin(const QString& id, double x, double y)
{
    post([this, id, x, y] {
        const int i = m_indexById.value(id, -1);
        if (i < 0)
            return;
        m_sim.pin(i, x, y);
        // While a drag lasts the layout stays warm around the moved node.
        m_sim.setAlphaTarget(reheatAlpha);
        m_sim.setAlpha(std::max(m_sim.alpha(), reheatAlpha));
    });
}

void ForceLayoutWorker::unpin(const QString& id)
{
    post([this, id] {
        const int i = m_indexById.value(id, -1);
        if (i >= 0)
            m_sim.unpin(i);
        m_sim.setAlphaTarget(0.0);
    });
}

void ForceLayoutWorker::setRunning(bool running)
{
    m_running.store(running);
    m_wake.notify_all();
}

void ForceLayoutWorker::setPublishedCallback(std::function<void()> callback)
{
    post([this, callback = std::move(callback)] { m_published = callback; });
}

ForceLayoutSnapshot ForceLayoutWorker::snapshot() const
{
    std::lock_guard lock(m_frameMutex);
    return m_front;
}

void ForceLayoutWorker::applyContent(const QStringList& ids, const QList<std::pair<QString, QString>>& links)
{
    const auto oldX = m_sim.xs(), oldY = m_sim.ys(), oldVx = m_sim.vxs(), oldVy = m_sim.vys();
    const QHash<QString, int> oldIndex = m_indexById;
    m_ids = ids;
    m_indexById.clear();
    for (int i = 0; i < ids.size(); ++i)
        m_indexById.insert(ids[i], i);
    m_sim.resize(0);
    m_sim.resize(int(ids.size()));
    for (int i = 0; i < ids.size(); ++i) {
        const int was = oldIndex.value(ids[i], -1);
        if (was < 0) {
            // A new node starts at rest on the spiral around the origin.
            const auto [x, y] = ForceSimulation::startPosition(i);
            m_sim.setPosition(i, x, y);
            continue;
        }
        m_sim.setPosition(i, oldX[size_t(was)], oldY[size_t(was)]);
        m_sim.setVelocity(i, oldVx[size_t(was)], oldVy[size_t(was)]);
    }
    std::vector<std::pair<int, int>> indexes;
    indexes.reserve(size_t(links.size()));
    for (const auto& [s, t] : links) {
        const int a = m_indexById.value(s, -1), b = m_indexById.value(t, -1);
        if (a >= 0 && b >= 0)
            indexes.push_back({a, b});
    }
    m_sim.setLinks(indexes);
    m_links = std::make_shared<const std::vector<std::pair<int, int>>>(std::move(indexes));
    // The first content lays out from full heat; later changes only warm it.
    m_sim.setAlpha(oldIndex.isEmpty() ? 1.0 : std::max(m_sim.alpha(), reheatAlpha));
    publish();
}

void ForceLayoutWorker::publish()
{
    m_back.ids = m_ids;
    m_back.x = m_sim.xs();
    m_back.y = m_sim.ys();
    m_back.tick = m_tick;
    m_back.links = m_links;
    {
        std::lock_guard lock(m_frameMutex);
        std::swap(m_front, m_back);
    }
    m_publishedTick.store(m_tick);
    m_settled.store(m_sim.isCooled());
    if (m_published)
        m_published();
}

void ForceLayoutWorker::run()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / stepsPerSecond);
    auto due = Clock::now();
    std::vector<Message> work;
    for (;;) {
        {
            std::unique_lock lock(m_inboxMutex);
            const auto idle = [this] {
                return m_stop || !m_inbox.empty() || (m_running.load() && !m_sim.isCooled() && m_sim.nodeCount() > 0);
            };
            if (!idle())
                m_wake.wait(lock, idle);
            else
                m_wake.wait_until(lock, due, [this] { return m_stop || !m_inbox.empty(); });
            if (m_stop)
                return;
            work.swap(m_inbox);
        }
        for (auto& message : work)
            message();
        work.clear();
        if (Clock::now() < due || !m_running.load() || m_sim.isCooled() || m_sim.nodeCount() == 0)
            continue;
        m_sim.tick();
        ++m_tick;
        publish();
        due = std::max(due + period, Clock::now() - period);
    }
}

} // namespace velmo
