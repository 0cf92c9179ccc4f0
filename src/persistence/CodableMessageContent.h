#pragma once
// The stored form of one content block: "type" and "id" always, the other
// keys only when the block has a value for them. Decoding an array is strict:
// a block without a string "type" or "id", or a key holding the wrong JSON
// type, makes the whole array unreadable; unknown keys are ignored.
#include "model/MessageContent.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace velmo {

struct CodableMessageContent {
    QString type;
    QString id;
    std::optional<QString> text;
    std::optional<bool> isStreaming;
    std::optional<QString> language;
    std::optional<QString> code;
    std::optional<QString> toolName;
    std::optional<QString> toolInput;
    std::optional<QString> toolCallStatus;
    std::optional<QString> toolCallId;
    std::optional<QString> output;
    std::optional<bool> isError;
    std::optional<QString> imageURL;
    std::optional<QString> filename;

    static CodableMessageContent fromMessageContent(const MessageContent& content);
    // No block for an unknown type or an image without a parsable URL.
    std::optional<MessageContent> toMessageContent() const;

    QJsonObject toJson() const;
    static std::optional<CodableMessageContent> fromJson(const QJsonObject& json);

    // The UTF-8 JSON array text of `contentData`; "[]" for no blocks.
    static QByteArray encodeArray(const QList<CodableMessageContent>& blocks);
    static std::optional<QList<CodableMessageContent>> decodeArray(const QByteArray& data);

    friend bool operator==(const CodableMessageContent&, const CodableMessageContent&) = default;
};

} // namespace velmo
