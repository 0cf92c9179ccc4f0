#pragma once
// Awaits the next emission of an argument-less signal, resumed from the event
// loop. Unlike QCoro's signal awaiter, an emission queued for a waiter that
// is gone (resumed by an earlier emission, or its coroutine destroyed) finds
// nothing to resume: the waiter's handle lives in a shared state that the
// connection's slot holds, and the awaiter clears it when it ends.
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace velmo {

template<typename Object, typename Signal>
class NextEmission {
public:
    NextEmission(Object* object, Signal signal) : m_object(object), m_signal(signal) {}
    // A copy (QCoro's promise takes the awaitable by value) waits on its own.
    NextEmission(const NextEmission& other) : m_object(other.m_object), m_signal(other.m_signal) {}
    NextEmission& operator=(const NextEmission&) = delete;
    ~NextEmission() { forget(); }

    bool await_ready() const { return m_object.isNull(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state = std::make_shared<State>();
        m_state->waiting = handle;
        m_state->connection = QObject::connect(m_object.data(), m_signal, m_object.data(),
            [state = m_state] {
                QObject::disconnect(state->connection);
                if (auto waiting = std::exchange(state->waiting, {}))
                    waiting.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() { forget(); }

private:
    struct State {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection connection;
    };

    void forget()
    {
        if (!m_state)
            return;
        m_state->waiting = {};
        QObject::disconnect(m_state->connection);
        m_state.reset();
    }

    QPointer<Object> m_object;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};

} // namespace velmo
