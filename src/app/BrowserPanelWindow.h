#pragma once
// The browser panel's window: the panel view in the usual chrome, and the
// in-app browser behind it for the panel window service.
#include "shell/BrowserPanelContent.h"
#include "shell/QmlPanelWindow.h"

namespace velmo {

class AppBrowser;

class BrowserPanelWindow : public QmlPanelWindow, public BrowserPanelContent {
public:
    BrowserPanelWindow(QQmlEngine& engine, PanelWindowService* service, AppBrowser& browser, const QRect& frame);

    BrowserPanelContent* browserContent() override { return this; }
    BrowserBridgeDelegate* controller() const override;
    void attachBridgeServer(BrowserBridgeServer* server) override;
    void openInActiveTab(const QUrl& url) override;
    int softResetTabs() override;
    void retireTabs(const QString& threadId) override;
    bool isCompact() const override;

private:
    AppBrowser& m_browser;
};

} // namespace velmo
