#pragma once
// The phone relay wired to the environment: the active workspace's sessions,
// the open workspaces, the project folder and the theme. The local server
// listens while "relay.local.enabled" is on and follows its changes.
#include "relay/MobileRelayService.h"

#include <memory>

class QQmlEngine;

namespace velmo {

class AppEnvironment;

std::unique_ptr<MobileRelayService> startMobileRelay(AppEnvironment& environment, QQmlEngine& engine);

} // namespace velmo
