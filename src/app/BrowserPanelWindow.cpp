#include "app/BrowserPanelWindow.h"

#include "app/AppBrowser.h"

namespace velmo {

namespace {
const QUrl kBrowserContent(QStringLiteral("qrc:/qt/qml/Velmo/Browser/BrowserPanelView.qml"));
} // namespace

BrowserPanelWindow::BrowserPanelWindow(QQmlEngine& engine, PanelWindowService* service, AppBrowser& browser,
    const QRect& frame)
    : QmlPanelWindow(engine, PanelType::browser, service, kBrowserContent,
          {{QStringLiteral("panel"), QVariant::fromValue<QObject*>(&browser.panelModel())}}, frame)
    , m_browser(browser)
{
}

BrowserBridgeDelegate* BrowserPanelWindow::controller() const
{
    return &m_browser.controller();
}

void BrowserPanelWindow::attachBridgeServer(BrowserBridgeServer* server)
{
    m_browser.controller().setBridgeServer(server);
}

void BrowserPanelWindow::openInActiveTab(const QUrl& url)
{
    if (BrowserTab* tab = m_browser.controller().tabManager()->activeTab())
        tab->navigateTo(url, [](const PageOutcome&) {});
}

int BrowserPanelWindow::softResetTabs()
{
    return m_browser.controller().tabManager()->softReset();
}

void BrowserPanelWindow::retireTabs(const QString& threadId)
{
    m_browser.controller().tabManager()->retireTab(threadId);
}

bool BrowserPanelWindow::isCompact() const
{
    return m_browser.controller().tabManager()->isCompact();
}

} // namespace velmo
