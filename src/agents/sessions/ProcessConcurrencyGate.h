#pragma once
// Limits how many agent processes boot at once. The user's own boots take a
// slot at once, even beyond the limit; chain, routine and redirect boots wait
// in that order, first come first served within a priority. A boot holds its
// slot until the thread's first result, the end of its stream or its
// finalization. Waiting routine and redirect boots fail after 300 s, checked
// when a slot is released.
#include "agents/sessions/BootPriority.h"
#include <QDateTime>
#include <QList>
#include <QObject>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

enum class GateRefusal { timedOut, cancelled };
// "timed out after 300 s in queue", "cancelled".
QString describe(GateRefusal refusal);

// The outcome of one acquire: a slot, or the reason the boot was refused.
struct GateDecision {
    std::optional<GateRefusal> refusal;
    bool granted() const { return !refusal.has_value(); }
};

class ProcessConcurrencyGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(int maxConcurrent READ maxConcurrent CONSTANT)
    Q_PROPERTY(int activeSlots READ activeSlots NOTIFY activeSlotsChanged)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY queueChanged)

public:
    using Clock = std::function<QDateTime()>;
    using Completion = std::function<void(GateDecision)>;

    struct QueuedBoot {
        quint64 ticket = 0;
        BootPriority priority = BootPriority::manual;
        QDateTime queuedAt;
        QString label;
        Completion completion;
    };

    static constexpr int kDefaultMaxConcurrent = 10;
    static constexpr qint64 kQueueExpirySeconds = 300;

    explicit ProcessConcurrencyGate(int maxConcurrent = kDefaultMaxConcurrent, Clock clock = {},
                                    QObject* parent = nullptr);

    int maxConcurrent() const { return m_maxConcurrent; }
    int activeSlots() const { return m_activeSlots; }
    int queueLength() const { return int(m_queue.size()); }
    const QList<QueuedBoot>& queue() const { return m_queue; }

    // Grants at once or queues. The completion runs on a later turn of the
    // event loop when the boot queues, and right away when granted at once.
    void acquire(BootPriority priority, const QString& label, Completion completion);
    // Frees one slot (never below 0), fails expired waiters, then grants
    // waiters while slots are free.
    void release();
    // Refuses every queued boot with `cancelled` and zeroes the slot count.
    void reset();
    // Refuses every queued boot with `cancelled`; held slots stay.
    void cancelQueued();

    // co_await gate.acquireAsync(priority, label) -> GateDecision.
    class Awaiter;
    Awaiter acquireAsync(BootPriority priority, const QString& label);

signals:
    void activeSlotsChanged();
    void queueChanged();

private:
    void setActiveSlots(int count);
    bool waiterAhead(BootPriority priority) const;
    qsizetype nextToGrant() const;
    void deliver(Completion completion, GateDecision decision);
    QList<QueuedBoot> takeQueue();

    int m_maxConcurrent;
    Clock m_clock;
    int m_activeSlots = 0;
    quint64 m_nextTicket = 1;
    QList<QueuedBoot> m_queue;
};

class ProcessConcurrencyGate::Awaiter {
public:
    Awaiter(ProcessConcurrencyGate* gate, BootPriority priority, QString label)
        : m_gate(gate), m_priority(priority), m_label(std::move(label)), m_state(std::make_shared<State>())
    {
    }
    bool await_ready()
    {
        auto state = m_state;
        m_gate->acquire(m_priority, m_label, [state](GateDecision decision) {
            state->decision = decision;
            if (state->waiting)
                std::exchange(state->waiting, {}).resume();
        });
        return state->decision.has_value();
    }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiting = handle; }
    GateDecision await_resume() { return m_state->decision.value_or(GateDecision{GateRefusal::cancelled}); }

private:
    struct State {
        std::optional<GateDecision> decision;
        std::coroutine_handle<> waiting;
    };
    ProcessConcurrencyGate* m_gate;
    BootPriority m_priority;
    QString m_label;
    std::shared_ptr<State> m_state;
};

} // namespace velmo
