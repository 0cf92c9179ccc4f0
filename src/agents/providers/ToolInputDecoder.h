#pragma once
// Decodes a tool call's input object into AIToolInput. Shared by both parsers:
// a value of the wrong JSON type counts as absent; dispatch, meeting and
// ingestion tools are recognised by how their name ends (MCP tools arrive with
// a server prefix).
#include "model/AIToolCall.h"
#include <QJsonObject>

namespace velmo {

// Which tool wrote the input. The fire-and-forget flags, social ingestion and
// the dispatch log lines are Claude's alone; Codex names a file "path" as well.
enum class ToolInputSource { claude, codex };

AIToolInput decodeToolInput(const QString& toolName, const QJsonObject& input, ToolInputSource source);
// One question of an "AskUserQuestion" input; none when "question" or "header" is not text.
std::optional<AIQuestion> decodeQuestion(const QJsonObject& object);

} // namespace velmo
