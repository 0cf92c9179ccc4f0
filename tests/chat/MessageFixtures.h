#pragma once
// Small messages for the message list's and the tool views' tests.
#include "model/RichMessage.h"

namespace velmo::test {

inline RichMessage textMessage(const QString& id, const QString& text, MessageRole role = MessageRole::assistant)
{
    RichMessage message;
    message.id = id;
    message.role = role;
    message.timestamp = QDateTime::currentDateTime();
    message.content = {TextContent{id + "-t", text, false}};
    return message;
}

inline ToolCallContent toolCall(const QString& id, const QString& name, const QString& input,
                                ToolCallStatus status = ToolCallStatus::completed)
{
    return ToolCallContent{id, name, input, status};
}

inline ToolResultContent toolResult(const QString& callId, const QString& output, bool isError = false)
{
    return ToolResultContent{callId + "-r", callId, output, isError};
}

// An assistant message carrying only tool calls.
inline RichMessage toolMessage(const QString& id, const QList<MessageContent>& blocks = {})
{
    RichMessage message;
    message.id = id;
    message.role = MessageRole::assistant;
    message.timestamp = QDateTime::currentDateTime();
    message.content = blocks.isEmpty() ? QList<MessageContent>{toolCall(id + "-c", "Bash", "ls")} : blocks;
    return message;
}

} // namespace velmo::test
