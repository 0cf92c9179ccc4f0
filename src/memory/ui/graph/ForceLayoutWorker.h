#pragma once
// Steps the force layout on its own thread at a fixed rate. Content changes,
// drags (pin/unpin) and the running flag reach it as messages; positions come
// back as a double-buffered snapshot that the renderer takes once per frame.
// Nodes keep their place and velocity across content changes; new ids start
// at the origin at rest, and any change reheats the cooling.
#include "ForceLayoutSnapshot.h"
#include "ForceSimulation.h"

#include <QHash>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmo {

class ForceLayoutWorker {
public:
    static constexpr int stepsPerSecond = 100;
    static constexpr double reheatAlpha = 0.3;

    explicit ForceLayoutWorker(ForceParameters parameters = {});
    ~ForceLayoutWorker();
    ForceLayoutWorker(const ForceLayoutWorker&) = delete;
    ForceLayoutWorker& operator=(const ForceLayoutWorker&) = delete;

    // Links name node ids; a link to an unknown id is left out.
    void setContent(const QStringList& ids, const QList<std::pair<QString, QString>>& links);
    void pin(const QString& id, double x, double y);
    void unpin(const QString& id);
    void setRunning(bool running);
    bool isRunning() const { return m_running.load(); }

    // The newest published frame; the copy is taken under a short lock.
    ForceLayoutSnapshot snapshot() const;
    long long publishedTick() const { return m_publishedTick.load(); }
    // The newest published frame came from a cooled layout: nothing moves until a change.
    bool isSettled() const { return m_settled.load(); }
    // Called on the worker thread after each publish (e.g. to ask for a frame).
    void setPublishedCallback(std::function<void()> callback);

private:
    using Message = std::function<void()>;
    void post(Message message);
    void run();
    void applyContent(const QStringList& ids, const QList<std::pair<QString, QString>>& links);
    void publish();

    // Worker-thread state.
    ForceSimulation m_sim;
    QStringList m_ids;
    QHash<QString, int> m_indexById;
    std::shared_ptr<const std::vector<std::pair<int, int>>> m_links;
    long long m_tick = 0;
    int m_dragging = 0;

    // Shared state.
    mutable std::mutex m_inboxMutex;
    std::condition_variable m_wake;
    std::vector<Message> m_inbox;
    bool m_stop = false;
    std::atomic<bool> m_running{true};
    mutable std::mutex m_frameMutex;
    ForceLayoutSnapshot m_front, m_back;
    std::atomic<long long> m_publishedTick{0};
    std::atomic<bool> m_settled{false};
    std::function<void()> m_published;
    std::thread m_thread;
};

} // namespace velmo
