#include "agents/providers/AIMessageStream.h"

#include "core/Log.h"


namespace velmo {

void AIMessageStream::push(const AIMessage& message)
{
    push(AIMessage(message));
}

void AIMessageStream::push(AIMessage&& message)
{
    if (m_finished)
        return;
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.append(std::move(message)); // enqueue() only copies
    if (wasEmpty)
        emit messageAvailable();
    wakeWaiter();
}

void AIMessageStream::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    logDebug(ai) << QStringLiteral("Message stream terminated");
    emit finished();
    wakeWaiter();
}

std::optional<AIMessage> AIMessageStream::takeNext()
{
    if (m_queue.isEmpty())
        return std::nullopt;
    return m_queue.dequeue();
}

struct AIMessageStream::NextAwaiter {
    AIMessageStream* stream;
    bool await_ready() const { return stream->hasPending() || stream->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter) { stream->m_waiter = waiter; }
    std::optional<AIMessage> await_resume() { return stream->takeNext(); }
};

void AIMessageStream::wakeWaiter()
{
    if (!m_waiter)
        return;
    // Queued on the stream itself: a stream destroyed meanwhile drops the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<AIMessage>> AIMessageStream::next()
{
    co_return co_await NextAwaiter{this};
}

} // namespace velmo
