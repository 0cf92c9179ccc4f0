#pragma once
// What the environment and the delegate use of the floating panels.
#include <QString>
#include <QRect>
#include <QUrl>
#include <optional>

class QWindow;

namespace velmo {

class BrowserBridgeDelegate;
class BrowserBridgeServer;
class ObjectStore;
class PanelEnvironment;

class PanelServiceLink {
public:
    virtual ~PanelServiceLink() = default;
    virtual bool hasChatPanel() const = 0;
    virtual bool hasProjectPanel() const = 0;
    virtual bool hasBrowserPanel() const = 0;
    virtual void createPanels(PanelEnvironment* environment, ObjectStore* store) = 0;
    virtual void createBrowserPanel() = 0;
    virtual void showPanels() = 0;
    // The chat panel's window, whose first frame shows the panels are up; none before it exists.
    virtual QWindow* chatWindow() const { return nullptr; }
    virtual void hidePanels() = 0;
    virtual void showBrowserPanel() = 0;
    // Makes the chat panel key and brings it to the front.
    virtual void focusChatPanel() = 0;
    // The chat panel's frame while it is on screen; none while hidden or not made.
    virtual std::optional<QRect> visibleChatPanelFrame() const { return std::nullopt; }
    // The in-app browser controller; none until the browser panel exists.
    virtual BrowserBridgeDelegate* browserController() const = 0;
    // Gives the browser controller a weak reference to the bridge server.
    virtual void attachBridgeServer(BrowserBridgeServer* server) = 0;
    // Loads the address in the in-app browser's active tab; nothing without a browser panel.
    virtual void openInActiveBrowserTab(const QUrl& url) { Q_UNUSED(url); }
    // Closes every agent tab; answers how many closed.
    virtual int softResetBrowserTabs() = 0;
    // Closes the tabs of a finished agent thread, so their pages do not stay loaded.
    virtual void retireBrowserTabs(const QString& threadId) { Q_UNUSED(threadId); }
    virtual void teardown() = 0;
};

} // namespace velmo
