#include "agents/providers/AIMessageStream.h"

#include "app/core/Log.h"

#include <qcoro/qcorosignal.h>

namespace velmo {

void AIMessageStream::push(const AIMessage& message)
{
    if (m_finished)
        return;
    m_queue.enqueue(message);
    emit messageAvailable();
    emit changed();
}

void AIMessageStream::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    log(LogChannel::ai, QStringLiteral("Message stream terminated"), LogLevel::debug);
    emit finished();
    emit changed();
}

std::optional<AIMessage> AIMessageStream::takeNext()
{
    if (m_queue.isEmpty())
        return std::nullopt;
    return m_queue.dequeue();
}

QCoro::Task<std::optional<AIMessage>> AIMessageStream::next()
{
    while (m_queue.isEmpty() && !m_finished)
        co_await qCoro(this, &AIMessageStream::changed);
    co_return takeNext();
}

} // namespace velmo
