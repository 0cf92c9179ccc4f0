#include "relay/MobileRelayMethod.h"

#include <array>

namespace velmo {
namespace {

constexpr std::array<const char*, 25> kRawValues = {
    "auth.handshake", "auth.verify", "state.sync", "chat.sendMessage", "chat.messageStream",
    "chat.messageComplete", "chat.toolCall", "chat.answerQuestion", "chat.history", "agent.list",
    "agent.switch", "session.list", "session.switch", "project.tree", "project.readFile",
    "connection.ping", "connection.status", "routine.list", "routine.execute", "workspace.list",
    "workspace.switch", "workspace.changed", "theme.changed", "theme.set", "execution.activity",
};

} // namespace

QString rawValue(MobileRelayMethod method)
{
    return QString::fromLatin1(kRawValues[size_t(method)]);
}

std::optional<MobileRelayMethod> mobileRelayMethodFromRaw(const QString& raw)
{
    for (size_t i = 0; i < kRawValues.size(); ++i) {
        if (raw == QLatin1String(kRawValues[i]))
            return MobileRelayMethod(i);
    }
    return std::nullopt;
}

bool isUnauthenticatedMethod(MobileRelayMethod method)
{
    return method == MobileRelayMethod::authHandshake || method == MobileRelayMethod::authVerify
        || method == MobileRelayMethod::connectionPing;
}

bool isNotificationOnly(MobileRelayMethod method)
{
    switch (method) {
    case MobileRelayMethod::chatMessageStream:
    case MobileRelayMethod::chatMessageComplete:
    case MobileRelayMethod::chatToolCall:
    case MobileRelayMethod::workspaceChanged:
    case MobileRelayMethod::themeChanged:
    case MobileRelayMethod::executionActivity:
        return true;
    default:
        return false;
    }
}

} // namespace velmo
