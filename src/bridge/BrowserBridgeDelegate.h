#pragma once
// What the bridge server hands each decoded request to, on the main thread.
// The delegate answers every message later with exactly one
// BrowserBridgeServer::sendResponse built from it (BrowserResponse::succeeded
// or ::failed keep the reply's route).
#include "bridge/BrowserMessage.h"

namespace velmo {

class BrowserBridgeDelegate {
public:
    virtual ~BrowserBridgeDelegate() = default;
    virtual void bridgeDidReceiveMessage(const BrowserMessage& message) = 0;
    // Whether the server has at least one client connection now.
    virtual void bridgeConnectionStateChanged(bool connected) = 0;
};

} // namespace velmo
