#pragma once
// One stream of parsed agent messages, from a service to its consumer.
//
// A service opens a new stream at every read of messageStream(); the earlier
// stream is neither fed nor finished any more. The stream buffers without limit,
// so a slow consumer never holds up the reading of the process output. It lives
// on the main thread. Two ways to consume it:
//   - coroutine: `auto message = co_await stream->next();` in a loop, until
//     it yields none: the stream has finished and everything buffered was
//     taken (keep the co_await out of the loop's condition: GCC 12);
//   - signals: messageAvailable() then takeNext() until empty; finished() once.
//     messageAvailable() comes when a message arrives at an empty stream, so a
//     queued reader gets one call per batch rather than one per message.
// Messages pushed after finish() are dropped.
#include "model/AIMessage.h"

#include <QObject>
#include <QQueue>
#include <coroutine>
#include <qcoro/qcorotask.h>

namespace velmo {

class AIMessageStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Producer side.
    void push(const AIMessage& message);
    void push(AIMessage&& message);
    void finish();

    // Consumer side.
    bool isFinished() const { return m_finished; }
    bool hasPending() const { return !m_queue.isEmpty(); }
    std::optional<AIMessage> takeNext();
    // The next message, waiting for it; none once finished and drained.
    QCoro::Task<std::optional<AIMessage>> next();

signals:
    void messageAvailable();
    void finished();

private:
    struct NextAwaiter;
    // Resumes a waiting next() from the event loop, never inside push().
    void wakeWaiter();

    QQueue<AIMessage> m_queue;
    bool m_finished = false;
    std::coroutine_handle<> m_waiter;
};

} // namespace velmo
