#pragma once
// Turns each stream-json line of `claude` into at most one AIMessage.
#include "agents/providers/AIMessageParser.h"

namespace velmo {

class ClaudeMessageParser final : public AIMessageParser {
public:
    AIProvider provider() const override { return AIProvider::claude; }
    std::optional<AIMessage> parse(const QString& line) const override;
    QList<AIMessage> parseEvent(const QJsonObject& event) const override;
    // The event's "session_id" when it is text.
    std::optional<QString> extractSessionId(const QJsonObject& event) const override;

private:
    std::optional<AIMessage> parseObject(const QJsonObject& event) const;
};

} // namespace velmo
