// The environment's link to the browser: the bridge server and its routing.
#include "app/environment/AppEnvironment.h"

#include "platform/PortReclaim.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "shell/PanelServiceLink.h"
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeServer.h"
#include "bridge/memory/MemoryCommandExecutor.h"
#include "memory/store/MemoryService.h"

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
    // A bridge that is busy says so on the screen, and stops saying it once it is not.
    connect(m_bridge.get(), &BrowserBridgeServer::busyChanged, this,
        [this] { m_notices.set(AppNotices::Topic::bridgeBusy, m_bridge ? m_bridge->busyText() : QString()); });
    m_bridge->start(autoReclaimPorts());
    if (m_bridge->isRunning())
        logInfo(app) << QStringLiteral("Browser bridge server started on port %1").arg(m_bridge->port());
    else
        logError(app) << bridgeProblem();
    m_notices.set(AppNotices::Topic::bridgeStart, bridgeProblem());
    emit bridgeChanged();
}

QString AppEnvironment::bridgeProblem() const
{
    return m_bridge ? m_bridge->startErrorText() : QString();
}

// Until an in-app browser takes the bridge, memory commands still reach the
// memory service and page commands are answered "WebView not ready".
void AppEnvironment::routeBridgeWithoutBrowser()
{
    m_bridgeRouter = std::make_unique<BridgeCommandRouter>(m_bridge.get());
    m_bridgeRouter->setMemoryHandler([this](const MemoryCommand& command, const std::optional<QString>& agentId,
                                         const std::optional<QString>& threadId) {
        return executeMemoryCommand(command, agentId, threadId, m_memoryService.get());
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
    m_notices.set(AppNotices::Topic::bridgeStart, {});
    m_notices.set(AppNotices::Topic::bridgeBusy, {});
    logDebug(app) << QStringLiteral("Browser bridge server stopped");
    emit bridgeChanged();
}

} // namespace velmo
