#pragma once
// Collects one agent turn from a message stream for the real-CLI tests. A run
// that goes quiet ends at the deadline and fails the test there, instead of
// hanging until ctest's time-out.
#include "agents/providers/AIMessageStream.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>

namespace velmo::test {

struct CollectedTurn {
    QList<AIMessage> messages; // up to and including the result
    bool timedOut = false;
};

// Waits on the stream's signals, never longer than the deadline in all.
inline CollectedTurn collectTurn(AIMessageStream& stream, int deadlineMs)
{
    CollectedTurn turn;
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        while (stream.hasPending()) {
            turn.messages.append(*stream.takeNext());
            if (turn.messages.last().type == AIMessage::MessageType::result)
                return turn;
        }
        if (stream.isFinished())
            return turn;
        if (deadline.hasExpired()) {
            turn.timedOut = true;
            return turn;
        }
        QEventLoop loop;
        QObject::connect(&stream, &AIMessageStream::messageAvailable, &loop, &QEventLoop::quit);
        QObject::connect(&stream, &AIMessageStream::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The turn's messages; past the deadline the test fails, and an error message
// ends the list so that the caller's checks fail too rather than read past it.
inline QList<AIMessage> untilResult(const std::shared_ptr<AIMessageStream>& stream, int deadlineMs = 90000)
{
    CollectedTurn turn = collectTurn(*stream, deadlineMs);
    if (turn.timedOut) {
        const QString text = QStringLiteral("No result within %1 ms").arg(deadlineMs);
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
        turn.messages.append(AIMessage::makeError(text, std::nullopt));
    }
    return turn.messages;
}

} // namespace velmo::test
