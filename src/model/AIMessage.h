#pragma once
// The one message type into which both agent tools' output lines are parsed.
#include "model/AIToolCall.h"
#include <QDateTime>
#include <QString>
#include <optional>

namespace velmo {

struct AIMessage {
    // system: information from the tool itself; user: mostly a tool result;
    // assistant: the agent's text and tool calls; result: the end of a turn;
    // error: an error of the tool or of its process.
    enum class MessageType { system, user, assistant, result, error };

    QString id;
    MessageType type = MessageType::system;
    QString content;
    QDateTime timestamp;
    std::optional<QString> sessionId;
    QList<AIToolCall> toolCalls;
    std::optional<QString> toolResultId;
    std::optional<double> costUsd;
    std::optional<qint64> durationMs;
    // A result that ends a failed turn (its content is the tool's reason), or
    // a tool result that reports its call failed.
    bool isError = false;
    // An error the tool went on after within its turn: shown, it does not end the turn.
    bool turnGoesOn = false;

    // An error message stamped now with a new id, as the services put on the stream.
    static AIMessage makeError(const QString& content, const std::optional<QString>& sessionId);

    friend bool operator==(const AIMessage&, const AIMessage&) = default;
};

QString rawValue(AIMessage::MessageType type);
std::optional<AIMessage::MessageType> messageTypeFromRaw(const QString& raw);

// A new random UUID in its standard text form, without braces.
QString newUuidText();

} // namespace velmo
