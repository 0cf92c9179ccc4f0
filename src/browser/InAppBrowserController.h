#pragma once
// The browser's one controller: the bridge's delegate, which runs every
// command on the tab of the agent thread that sent it and answers each with
// exactly one reply.
#include "bridge/BridgeCommandRouter.h"
#include "bridge/BrowserBridgeDelegate.h"
#include "bridge/BrowserResponse.h"
#include "browser/BrowserTabManager.h"
#include "browser/OverlayActions.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace velmo {

class BrowserBridgeServer;

// The user's active agent thread.
struct ActiveThread {
    QString agentId;
    QString agentName;
    QString threadId;
};

// What the controller asks of the application around it; each hook may be empty.
struct BrowserControllerHooks {
    std::function<std::optional<ActiveThread>()> activeThread;
    BridgeCommandRouter::MemoryHandler memory;
    std::function<QString()> projectFolder;
    std::function<bool()> adminMode;
    // Shows the browser panel for a navigation (or marks it to be shown with
    // the panels when they are hidden).
    std::function<void()> showPanel;
    std::function<void()> hidePanel;
    // An agent's analysis JSON for the analysis panel, with the sender; false
    // when the text is not an analysis result. Without it no result is taken.
    std::function<bool(const QByteArray& analysisJSON, const BrowserMessage& sender)> showAnalysis;
};

class InAppBrowserController : public QObject, public BrowserBridgeDelegate {
    Q_OBJECT
    Q_PROPERTY(BrowserTabManager* tabManager READ tabManager CONSTANT)
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY analyzingChanged)
public:
    using ReplySink = std::function<void(const BrowserResponse&)>;

    InAppBrowserController(BrowserTabManager::PageFactory factory, QObject* parent = nullptr);

    BrowserTabManager* tabManager() { return &m_tabs; }
    void setHooks(BrowserControllerHooks hooks) { m_hooks = std::move(hooks); }
    void setBridgeServer(BrowserBridgeServer* server);
    // Where replies go in tests; the bridge server otherwise.
    void setReplySink(ReplySink sink) { m_sink = std::move(sink); }
    bool isAnalyzing() const { return m_isAnalyzing; }
    // The overlay's Analyze and Save; the app fills its ports.
    OverlayActions& overlayActions() { return *m_overlayActions; }

    void bridgeDidReceiveMessage(const BrowserMessage& message) override;
    void bridgeConnectionStateChanged(bool connected) override;

    BrowserTab* tabForMessage(const std::optional<QString>& agentId, const std::optional<QString>& agentName,
                              const std::optional<QString>& threadId);
    // Ends the Analyze spinner of the overlay in the active tab's page.
    void resetOverlayAnalyzingState();

signals:
    void analyzingChanged();

private:
    void handleCommand(const BrowserMessage& message);
    void runNavigate(const BrowserMessage& message, BrowserTab* tab, std::function<void(BrowserResponse)> reply);
    void runAnalysis(const BrowserMessage& message, std::function<void(BrowserResponse)> reply);
    void runClose(BrowserTab* tab);

    BrowserTabManager m_tabs;
    BrowserControllerHooks m_hooks;
    QPointer<BrowserBridgeServer> m_server;
    ReplySink m_sink;
    bool m_isAnalyzing = false;
    OverlayActions* m_overlayActions;
};

} // namespace velmo
