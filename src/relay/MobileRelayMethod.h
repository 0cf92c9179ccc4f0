#pragma once
// The phone protocol's method names: requests the phone sends and the
// notifications only the desktop sends. Matching is exact and case-sensitive.
#include <QString>
#include <optional>

namespace velmo {

enum class MobileRelayMethod {
    authHandshake, authVerify, stateSync, chatSendMessage, chatMessageStream, chatMessageComplete, chatToolCall,
    chatAnswerQuestion, chatHistory, agentList, agentSwitch, sessionList, sessionSwitch, projectTree,
    projectReadFile, connectionPing, connectionStatus, routineList, routineExecute, workspaceList,
    workspaceSwitch, workspaceChanged, themeChanged, themeSet, executionActivity,
};

QString rawValue(MobileRelayMethod method);
std::optional<MobileRelayMethod> mobileRelayMethodFromRaw(const QString& raw);
// Handshake, verify and ping: allowed before authentication and unsigned on the cloud path.
bool isUnauthenticatedMethod(MobileRelayMethod method);
// Sent by the desktop only; a request for one is refused.
bool isNotificationOnly(MobileRelayMethod method);

} // namespace velmo
