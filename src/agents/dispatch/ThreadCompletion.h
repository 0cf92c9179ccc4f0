#pragma once
// Awaits the end of one dispatched thread's turn: its result (with the
// thread's final answer) or its failure. Resumes the waiter on a later turn
// of the event loop so that the thread's own handler has finished.
#include <QObject>
#include <QString>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

namespace velmo {

// How a caller hears how its child ended: at once (sent, booting the caller
// when it has no process), or kept in its thread for its next turn, when the
// user stopped everything and nothing may start.
enum class ReportDelivery { now, atNextTurn };

struct ThreadOutcome {
    bool succeeded = false;
    QString text; // the final answer, or the failure's reason
    ReportDelivery delivery = ReportDelivery::now;
};

class ThreadCompletion {
public:
    ThreadCompletion() : m_state(std::make_shared<State>()) {}

    void resolve(ThreadOutcome outcome) const
    {
        if (m_state->outcome)
            return; // only the first outcome counts
        m_state->outcome = std::move(outcome);
        if (auto handle = std::exchange(m_state->waiting, {}))
            QTimer::singleShot(0, [handle] { handle.resume(); });
    }
    bool isResolved() const { return m_state->outcome.has_value(); }

    bool await_ready() const { return m_state->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) const { m_state->waiting = handle; }
    ThreadOutcome await_resume() const { return *m_state->outcome; }

private:
    struct State {
        std::optional<ThreadOutcome> outcome;
        std::coroutine_handle<> waiting;
    };
    std::shared_ptr<State> m_state;
};

} // namespace velmo
