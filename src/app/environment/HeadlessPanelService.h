#pragma once
// The panel service of a build without floating panels: it holds no windows,
// so start-up and the bridge run as they will with the panels.
#include "shell/PanelServiceLink.h"

namespace velmo {

class HeadlessPanelService : public PanelServiceLink {
public:
    bool hasChatPanel() const override { return m_created; }
    bool hasProjectPanel() const override { return m_created; }
    bool hasBrowserPanel() const override { return false; }
    void createPanels(PanelEnvironment*, ObjectStore*) override { m_created = true; }
    void createBrowserPanel() override {}
    void showPanels() override {}
    void hidePanels() override {}
    void showBrowserPanel() override {}
    void focusChatPanel() override {}
    BrowserBridgeDelegate* browserController() const override { return nullptr; }
    void attachBridgeServer(BrowserBridgeServer*) override {}
    int softResetBrowserTabs() override { return 0; }
    void teardown() override { m_created = false; }

private:
    bool m_created = false;
};

} // namespace velmo
