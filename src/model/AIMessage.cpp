#include "model/AIMessage.h"

#include "core/RecordId.h"

#include <QUuid>

namespace velmo {

AIMessage AIMessage::makeError(const QString& content, const std::optional<QString>& sessionId)
{
    AIMessage message;
    message.id = newUuidText();
    message.type = MessageType::error;
    message.content = content;
    message.timestamp = QDateTime::currentDateTime();
    message.sessionId = sessionId;
    return message;
}

QString rawValue(AIMessage::MessageType type)
{
    switch (type) {
    case AIMessage::MessageType::system: return QStringLiteral("system");
    case AIMessage::MessageType::user: return QStringLiteral("user");
    case AIMessage::MessageType::assistant: return QStringLiteral("assistant");
    case AIMessage::MessageType::result: return QStringLiteral("result");
    case AIMessage::MessageType::error: return QStringLiteral("error");
    }
    return {};
}

std::optional<AIMessage::MessageType> messageTypeFromRaw(const QString& raw)
{
    using T = AIMessage::MessageType;
    for (T t : {T::system, T::user, T::assistant, T::result, T::error})
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

QString newUuidText()
{
    return newRecordIdText(false);
}

} // namespace velmo
