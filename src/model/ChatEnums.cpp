#include "model/ChatEnums.h"

#include <array>

namespace velmo {

namespace {

constexpr std::array<const char*, 4> kRoles{"user", "assistant", "system", "toolResult"};
constexpr std::array<const char*, 4> kMessageStatuses{"sending", "streaming", "completed", "failed"};
constexpr std::array<const char*, 5> kToolStatuses{"pending", "executing", "completed", "failed", "stopped"};

template <typename E, size_t N>
std::optional<E> fromRaw(const std::array<const char*, N>& names, const QString& raw)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (raw == QLatin1String(names[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace

QString rawValue(MessageRole role) { return QLatin1String(kRoles[size_t(role)]); }
QString rawValue(MessageStatus status) { return QLatin1String(kMessageStatuses[size_t(status)]); }
QString rawValue(ToolCallStatus status) { return QLatin1String(kToolStatuses[size_t(status)]); }

std::optional<MessageRole> messageRoleFromRaw(const QString& raw) { return fromRaw<MessageRole>(kRoles, raw); }
std::optional<MessageStatus> messageStatusFromRaw(const QString& raw) { return fromRaw<MessageStatus>(kMessageStatuses, raw); }
std::optional<ToolCallStatus> toolCallStatusFromRaw(const QString& raw) { return fromRaw<ToolCallStatus>(kToolStatuses, raw); }

} // namespace velmo
