#pragma once
// What the environment uses of the phone relay: the local server, the
// JSON-RPC handler and the cloud relay client.
#include "core/PanelLayout.h"

#include <QString>
#include <memory>

namespace velmo {

class AppEnvironment;
class CloudRelayClientLink;

class MobileRelayServerLink {
public:
    virtual ~MobileRelayServerLink() = default;
    virtual void start(bool autoReclaimPorts) = 0;
    virtual void stop() = 0;
    virtual quint16 port() const = 0;
    virtual QString connectionToken() const = 0;
};

class MobileRelayHandlerLink {
public:
    virtual ~MobileRelayHandlerLink() = default;
    virtual void setConnectionToken(const QString& token) = 0;
    virtual void setCloudRelayClient(CloudRelayClientLink* client) = 0;
    // Sends "theme.changed" to the connected phones.
    virtual void broadcastThemeChanged(LayoutStyle style) = 0;
};

class CloudRelayClientLink {
public:
    virtual ~CloudRelayClientLink() = default;
    virtual void setHandler(MobileRelayHandlerLink* handler) = 0;
    // Acts only while disconnected: resumes the saved room or registers a new one.
    virtual void connect() = 0;
    virtual void disconnect() = 0;
};

// Makes the relay's parts; the server's creation draws its connection token.
class MobileRelayFactory {
public:
    virtual ~MobileRelayFactory() = default;
    virtual std::unique_ptr<MobileRelayServerLink> makeServer() = 0;
    virtual std::unique_ptr<MobileRelayHandlerLink> makeHandler(AppEnvironment* environment, MobileRelayServerLink* server) = 0;
    virtual std::unique_ptr<CloudRelayClientLink> makeCloudClient() = 0;
};

} // namespace velmo
