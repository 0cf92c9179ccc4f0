#pragma once
// The per-tool output parser: one output line in, at most one message out.
// Parsers never fail: a line they cannot read yields nothing.
#include "model/AIMessage.h"
#include "model/AIProvider.h"
#include <QJsonObject>
#include <optional>

namespace velmo {

class AIMessageParser {
public:
    virtual ~AIMessageParser() = default;
    virtual AIProvider provider() const = 0;
    virtual std::optional<AIMessage> parse(const QString& line) const = 0;
    // Every message one line stands for (a Codex file change names several
    // files, a failed turn is an error and the turn's end).
    virtual QList<AIMessage> parseAll(const QString& line) const
    {
        auto message = parse(line);
        return message ? QList<AIMessage>{*message} : QList<AIMessage>{};
    }
    // The same for a line already decoded as a JSON object, so that a reader
    // that needs the object too parses the line once.
    virtual QList<AIMessage> parseEvent(const QJsonObject& event) const = 0;
    // The tool's conversation id carried by one decoded line, if any.
    virtual std::optional<QString> extractSessionId(const QJsonObject& event) const = 0;
};

} // namespace velmo
