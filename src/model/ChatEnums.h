#pragma once
// The closed sets of a chat message. Raw values are the case names, matched
// exactly and case-sensitively; JSON holds the raw value as a string.
#include <QObject>
#include <QString>
#include <optional>

namespace velmo {

inline namespace MessageEnums {
Q_NAMESPACE
enum class MessageRole { user, assistant, system, toolResult };
Q_ENUM_NS(MessageRole)
enum class MessageStatus { sending, streaming, completed, failed };
Q_ENUM_NS(MessageStatus)
// stopped: the call's turn ended before its result came.
enum class ToolCallStatus { pending, executing, completed, failed, stopped };
Q_ENUM_NS(ToolCallStatus)
} // namespace MessageEnums

QString rawValue(MessageRole role);
QString rawValue(MessageStatus status);
QString rawValue(ToolCallStatus status);

std::optional<MessageRole> messageRoleFromRaw(const QString& raw);
std::optional<MessageStatus> messageStatusFromRaw(const QString& raw);
std::optional<ToolCallStatus> toolCallStatusFromRaw(const QString& raw);

} // namespace velmo
