#pragma once
// The bridge's delegate while no in-app browser has taken the role: memory
// commands run through the memory handler and are answered with their
// result; page commands are answered with the browser's failure
// "WebView not ready", so no client ever waits for a reply in vain.
#include "bridge/BrowserBridgeDelegate.h"
#include "bridge/MemoryCommand.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace velmo {

class BrowserBridgeServer;

class BridgeCommandRouter : public QObject, public BrowserBridgeDelegate {
    Q_OBJECT
public:
    // Runs one memory command for an agent (absent id: "system") and thread.
    using MemoryHandler = std::function<MemoryResultData(const MemoryCommand& command,
                                                         const std::optional<QString>& agentId,
                                                         const std::optional<QString>& threadId)>;

    explicit BridgeCommandRouter(BrowserBridgeServer* server, QObject* parent = nullptr);

    void setMemoryHandler(MemoryHandler handler) { m_memoryHandler = std::move(handler); }

    void bridgeDidReceiveMessage(const BrowserMessage& message) override;
    void bridgeConnectionStateChanged(bool connected) override;

    // The failure text of a page command without a browser.
    static QString webViewNotReady() { return QStringLiteral("WebView not ready"); }

private:
    QPointer<BrowserBridgeServer> m_server;
    MemoryHandler m_memoryHandler;
};

} // namespace velmo
