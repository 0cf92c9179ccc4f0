#pragma once
// What the browser panel's window carries besides its view: the in-app
// browser's controller. The window comes from the app, which builds the
// browser; the shell only forwards to it.
#include <QString>
#include <QUrl>

namespace velmo {

class BrowserBridgeDelegate;
class BrowserBridgeServer;

class BrowserPanelContent {
public:
    virtual ~BrowserPanelContent() = default;
    // The controller that answers the bridge's commands.
    virtual BrowserBridgeDelegate* controller() const = 0;
    // Gives the controller a weak reference to the bridge server.
    virtual void attachBridgeServer(BrowserBridgeServer* server) = 0;
    // Loads the address in the active tab; a failed load is dropped.
    virtual void openInActiveTab(const QUrl& url) = 0;
    // Closes every agent tab; answers how many closed.
    virtual int softResetTabs() = 0;
    // Closes the tabs of a finished agent thread.
    virtual void retireTabs(const QString& threadId) = 0;
    // Whether the browser shows its compact bar.
    virtual bool isCompact() const = 0;
};

} // namespace velmo
