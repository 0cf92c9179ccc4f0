#pragma once
// The per-tool output parser: one output line in, at most one message out.
// Parsers never fail: a line they cannot read yields nothing.
#include "agents/providers/types/AIMessage.h"
#include "agents/providers/types/AIProvider.h"
#include <QJsonObject>
#include <optional>

namespace velmo {

class AIMessageParser {
public:
    virtual ~AIMessageParser() = default;
    virtual AIProvider provider() const = 0;
    virtual std::optional<AIMessage> parse(const QString& line) const = 0;
    // The tool's conversation id carried by one decoded line, if any.
    virtual std::optional<QString> extractSessionId(const QJsonObject& event) const = 0;
};

} // namespace velmo
