#pragma once
// The closed sets of a chat message. Raw values are the case names, matched
// exactly and case-sensitively; JSON holds the raw value as a string.
#include <QString>
#include <optional>

namespace velmo {

enum class MessageRole { user, assistant, system, toolResult };
enum class MessageStatus { sending, streaming, completed, failed };
enum class ToolCallStatus { pending, executing, completed, failed };

QString rawValue(MessageRole role);
QString rawValue(MessageStatus status);
QString rawValue(ToolCallStatus status);

std::optional<MessageRole> messageRoleFromRaw(const QString& raw);
std::optional<MessageStatus> messageStatusFromRaw(const QString& raw);
std::optional<ToolCallStatus> toolCallStatusFromRaw(const QString& raw);

} // namespace velmo
