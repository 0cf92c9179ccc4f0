#pragma once
// One block of a chat message: text, code, a tool call, a tool result or an
// image. Text and code blocks have a JSON form of their own (all keys
// required except "language"); the stored form of every block is
// CodableMessageContent.
#include "model/ChatEnums.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace velmo {

struct TextContent {
    QString id;
    QString text;
    bool isStreaming = false;

    QJsonObject toJson() const;
    static std::optional<TextContent> fromJson(const QJsonObject& json);
    friend bool operator==(const TextContent&, const TextContent&) = default;
};

struct CodeBlockContent {
    QString id;
    std::optional<QString> language;
    QString code;
    bool isStreaming = false;

    QJsonObject toJson() const;
    static std::optional<CodeBlockContent> fromJson(const QJsonObject& json);
    friend bool operator==(const CodeBlockContent&, const CodeBlockContent&) = default;
};

struct ToolCallContent {
    QString id; // the tool call's id, as the agent tool gave it
    QString toolName;
    std::optional<QString> toolInput;
    ToolCallStatus status = ToolCallStatus::pending;
    friend bool operator==(const ToolCallContent&, const ToolCallContent&) = default;
};

struct ToolResultContent {
    QString id;
    QString toolCallId;
    std::optional<QString> output;
    bool isError = false;
    friend bool operator==(const ToolResultContent&, const ToolResultContent&) = default;
};

struct ImageContent {
    QString id;
    QUrl url;
    QString filename;
    friend bool operator==(const ImageContent&, const ImageContent&) = default;
};

class MessageContent {
public:
    enum class Kind { text, codeBlock, toolCall, toolResult, image };
    using Block = std::variant<TextContent, CodeBlockContent, ToolCallContent, ToolResultContent, ImageContent>;

    MessageContent(TextContent block) : m_block(std::move(block)) {}
    MessageContent(CodeBlockContent block) : m_block(std::move(block)) {}
    MessageContent(ToolCallContent block) : m_block(std::move(block)) {}
    MessageContent(ToolResultContent block) : m_block(std::move(block)) {}
    MessageContent(ImageContent block) : m_block(std::move(block)) {}

    Kind kind() const { return static_cast<Kind>(m_block.index()); }
    // The id of the carried block.
    QString id() const;
    const Block& block() const { return m_block; }
    Block& block() { return m_block; }

    // The carried record when the block is of that kind, else nullptr.
    template <typename T>
    const T* as() const { return std::get_if<T>(&m_block); }
    template <typename T>
    T* as() { return std::get_if<T>(&m_block); }

    friend bool operator==(const MessageContent&, const MessageContent&) = default;

private:
    Block m_block;
};

} // namespace velmo
