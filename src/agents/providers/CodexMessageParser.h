#pragma once
// Turns `codex exec --json` events (thread, turn and item events) into
// AIMessages. Commands and file operations map onto "Bash", "Read", "Write" and
// "Edit"; MCP and function tool calls keep their names and their arguments are
// decoded like Claude's tool inputs. A turn ends with a result message.
#include "agents/providers/AIMessageParser.h"

#include <functional>

namespace velmo {

class CodexMessageParser final : public AIMessageParser {
public:
    AIProvider provider() const override { return AIProvider::codex; }
    std::optional<AIMessage> parse(const QString& line) const override;
    QList<AIMessage> parseAll(const QString& line) const override;
    QList<AIMessage> parseEvent(const QJsonObject& event) const override;
    // The same with the event's session id already read (extractSessionId).
    QList<AIMessage> parseEvent(const QJsonObject& event, std::optional<QString> sessionId) const;
    // The same messages handed to `take` one by one, for a reader that needs no list.
    void parseEvent(const QJsonObject& event, std::optional<QString> sessionId,
                    const std::function<void(AIMessage&&)>& take) const;
    // The first text among "session_id", "thread_id", "id", "conversation_id".
    std::optional<QString> extractSessionId(const QJsonObject& event) const override;

    // Shell wrappers removed from the front of a command (at most one).
    static QString stripShellWrapper(const QString& command);
};

} // namespace velmo
