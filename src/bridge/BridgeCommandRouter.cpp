#include "bridge/BridgeCommandRouter.h"

#include "core/Log.h"
#include "bridge/BrowserBridgeServer.h"

#include <QStringBuilder>

namespace velmo {

BridgeCommandRouter::BridgeCommandRouter(BrowserBridgeServer* server, QObject* parent)
    : QObject(parent), m_server(server)
{
}

void BridgeCommandRouter::bridgeDidReceiveMessage(const BrowserMessage& message)
{
    logHandlingCommand(message);

    BrowserResponse reply;
    if (message.command.type == BrowserCommandType::memory && m_memoryHandler) {
        const MemoryResultData result = m_memoryHandler(message.command.memory, message.agentId, message.threadId);
        reply = BrowserResponse::succeeded(message, ResponseData::memory(result));
    } else {
        // Written whole: without a browser every request takes this path.
        logErrorText(browser, QLatin1StringView("panel: Command failed: ") % webViewNotReady());
        reply = BrowserResponse::failed(message, webViewNotReady());
    }
    if (m_server)
        m_server->sendResponse(reply);
}

void BridgeCommandRouter::bridgeConnectionStateChanged(bool connected)
{
    logInfo(browser) << QStringLiteral("panel: Bridge connection state changed: ") + (connected ? "true" : "false");
}

} // namespace velmo
