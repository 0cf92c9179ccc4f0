// The environment's links to the outside: the browser bridge and the phone relay.
#include "app/environment/AppEnvironment.h"

#include "platform/PortReclaim.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "app/environment/PanelServiceLink.h"
#include "app/environment/MemoryServiceAdapter.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeServer.h"
#include "bridge/memory/MemoryCommandExecutor.h"

namespace velmo {
void AppEnvironment::startBrowserBridge(PanelServiceLink* panels)
{
    if (m_bridge) {
        logDebug(app) << QStringLiteral("Browser bridge already started");
        return;
    }
    logDebug(app) << QStringLiteral("Starting browser bridge server...");
    m_bridge = m_parts.makeBridgeServer ? m_parts.makeBridgeServer() : std::make_unique<BrowserBridgeServer>();
    m_bridge->setPortReclaimer(&reclaimPort);
    m_bridgePanels = panels;
    if (panels) {
        if (!panels->hasBrowserPanel())
            panels->createBrowserPanel();
        if (BrowserBridgeDelegate* controller = panels->browserController()) {
            m_bridge->setDelegate(controller);
            panels->attachBridgeServer(m_bridge.get());
        }
    }
    if (!m_bridge->delegate())
        routeBridgeWithoutBrowser();
    m_bridge->start(autoReclaimPorts());
    logInfo(app) << QStringLiteral("Browser bridge server started on port %1").arg(m_bridge->port());
    emit bridgeChanged();
}

// Until an in-app browser takes the bridge, memory commands still reach the
// memory service and page commands are answered "WebView not ready".
void AppEnvironment::routeBridgeWithoutBrowser()
{
    m_bridgeRouter = std::make_unique<BridgeCommandRouter>(m_bridge.get());
    m_bridgeRouter->setMemoryHandler([this](const MemoryCommand& command, const std::optional<QString>& agentId,
                                         const std::optional<QString>& threadId) {
        auto* memory = dynamic_cast<MemoryServiceAdapter*>(m_memoryService.get());
        return executeMemoryCommand(command, agentId, threadId, memory ? &memory->service() : nullptr);
    });
    m_bridge->setDelegate(m_bridgeRouter.get());
}

void AppEnvironment::stopBrowserBridge()
{
    if (m_bridge)
        m_bridge->stop();
    m_bridge.reset();
    m_bridgeRouter.reset();
    m_bridgePanels = nullptr;
    logDebug(app) << QStringLiteral("Browser bridge server stopped");
    emit bridgeChanged();
}

void AppEnvironment::startMobileRelay()
{
    if (m_relayHandler) {
        logDebug(relay) << QStringLiteral("Mobile relay already initialized");
        return;
    }
    if (!m_parts.relayFactory) {
        logDebug(relay) << QStringLiteral("Mobile relay not available in this build");
        return;
    }
    auto server = m_parts.relayFactory->makeServer();
    m_relayHandler = m_parts.relayFactory->makeHandler(this, server.get());
    m_relayHandler->setConnectionToken(server->connectionToken());
    if (localRelayEnabled()) {
        server->start(autoReclaimPorts());
        m_relayServer = std::move(server);
        logInfo(relay) << QStringLiteral("Local relay server started on port %1").arg(m_relayServer->port());
    } else {
        logDebug(relay) << QStringLiteral("Local relay disabled (relay.local.enabled = false)");
    }
    if (cloudRelayEnabled()) {
        makeCloudClient();
        if (cloudRelayAutoReconnect() && store().value(QLatin1String(kCloudRelayRoomTokenKey)).typeId() == QMetaType::QString) {
            m_cloudClient->connect();
            logDebug(relay) << QStringLiteral("Cloud relay auto-reconnecting saved session");
        } else {
            logDebug(relay) << QStringLiteral("Cloud relay ready (user must initiate via Settings)");
        }
    } else {
        logDebug(relay) << QStringLiteral("Cloud relay disabled (relay.cloud.enabled = false)");
    }
    emit relayChanged();
}

void AppEnvironment::makeCloudClient()
{
    m_cloudClient = m_parts.relayFactory->makeCloudClient();
    m_cloudClient->setHandler(m_relayHandler.get());
    m_relayHandler->setCloudRelayClient(m_cloudClient.get());
}

void AppEnvironment::activateCloudRelay()
{
    if (!cloudRelayEnabled())
        return;
    if (!m_cloudClient && m_relayHandler)
        makeCloudClient();
    if (m_cloudClient)
        m_cloudClient->connect();
    logDebug(relay) << QStringLiteral("Cloud relay activated by user");
    emit relayChanged();
}

void AppEnvironment::stopMobileRelay()
{
    if (m_cloudClient)
        m_cloudClient->disconnect();
    if (m_relayHandler)
        m_relayHandler->setCloudRelayClient(nullptr);
    m_cloudClient.reset();
    if (m_relayServer)
        m_relayServer->stop();
    m_relayServer.reset();
    m_relayHandler.reset();
    logDebug(relay) << QStringLiteral("Mobile relay stopped");
    emit relayChanged();
}

} // namespace velmo
