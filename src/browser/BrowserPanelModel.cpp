#include "browser/BrowserPanelModel.h"

#include "core/Log.h"
#include "core/NotificationHub.h"

#include <QDesktopServices>

namespace velmo {

BrowserPanelModel::BrowserPanelModel(BrowserTabManager* tabs, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_openExternally([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    if (!tabs)
        return;
    connect(tabs, &BrowserTabManager::activeTabChanged, this, &BrowserPanelModel::followActiveTab);
    connect(tabs, &BrowserTabManager::compactChanged, this, &BrowserPanelModel::compactChanged);
    // The toolbar starts empty: it takes an address only once it changes.
    if (BrowserTab* tab = activeTab())
        m_seenUrl = tab->currentURL();
    followActiveTab();
}

void BrowserPanelModel::setUrlText(const QString& text)
{
    if (text == m_urlText)
        return;
    m_urlText = text;
    emit urlTextChanged();
}

bool BrowserPanelModel::showsEmptyState() const
{
    BrowserTab* tab = activeTab();
    return !tab || !tab->currentURL();
}

bool BrowserPanelModel::canGoBack() const
{
    BrowserTab* tab = activeTab();
    return tab && tab->canGoBack();
}

void BrowserPanelModel::setBrowserSetup(bool value)
{
    if (value == m_browserSetup)
        return;
    m_browserSetup = value;
    emit browserSetupChanged();
}

void BrowserPanelModel::finishBrowserSetup()
{
    if (m_storeBrowserSetup)
        m_storeBrowserSetup();
    setBrowserSetup(true);
}

void BrowserPanelModel::followActiveTab()
{
    BrowserTab* tab = activeTab();
    if (tab != m_watched) {
        disconnect(m_watch);
        m_watched = tab;
        if (tab)
            m_watch = connect(tab, &BrowserTab::stateChanged, this, &BrowserPanelModel::activeTabStateChanged);
        emit activeTabChanged();
    }
    activeTabStateChanged();
}

void BrowserPanelModel::activeTabStateChanged()
{
    BrowserTab* tab = activeTab();
    const std::optional<QUrl> url = tab ? tab->currentURL() : std::nullopt;
    // Another tab with the same address leaves an unsent edit alone.
    if (url != m_seenUrl) {
        m_seenUrl = url;
        setUrlText(url ? url->toString() : QString());
    }
    emit activeStateChanged();
}

void BrowserPanelModel::setCompact(bool compact)
{
    if (!m_tabs)
        return;
    m_tabs->setCompact(compact);
    emit NotificationHub::shared().browserCompactDidChange();
}

void BrowserPanelModel::collapse()
{
    setCompact(true);
}

void BrowserPanelModel::expand()
{
    // The toolbar comes back afresh: empty until the address next changes.
    setUrlText(QString());
    if (BrowserTab* tab = activeTab())
        m_seenUrl = tab->currentURL();
    setCompact(false);
}

void BrowserPanelModel::close()
{
    if (m_closeRequested)
        m_closeRequested();
}

void BrowserPanelModel::openInExternalBrowser()
{
    BrowserTab* tab = activeTab();
    if (!tab || !tab->currentURL())
        return;
    const QUrl url = *tab->currentURL();
    // Only web addresses go to the desktop: a file or script address would
    // have it open a local file or run something in another program.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        logInfo(browser) << QStringLiteral("panel: not handing a %1 address to the default browser").arg(url.scheme());
        return;
    }
    logInfo(browser) << QStringLiteral("panel: opening the page in the default browser");
    if (m_openExternally)
        m_openExternally(url);
    tab->reset();
}

void BrowserPanelModel::goBack()
{
    if (BrowserTab* tab = activeTab())
        tab->goBack();
}

void BrowserPanelModel::submitAddress()
{
    BrowserTab* tab = activeTab();
    if (!tab)
        return;
    // A failed navigation shows nothing here; the field keeps the typed text.
    tab->navigate(m_urlText, [](const PageOutcome&) {});
}

void BrowserPanelModel::newTab()
{
    if (m_tabs)
        m_tabs->createUserTab();
}

void BrowserPanelModel::selectTab(int index)
{
    if (m_tabs && index >= 0 && index < m_tabs->count())
        m_tabs->setActiveTabIndex(index);
}

void BrowserPanelModel::closeTab(int index)
{
    if (m_tabs)
        m_tabs->closeTab(m_tabs->tabAt(index));
}

double BrowserPanelModel::tabBarOpacity(LayoutStyle style)
{
    switch (style) {
    case LayoutStyle::deepOcean: return 0.5;
    case LayoutStyle::liquidGlass: return 0.15;
    case LayoutStyle::matrix: return 0.4;
    case LayoutStyle::solidSnake: return 0.45;
    case LayoutStyle::roseGold: return 0.3;
    case LayoutStyle::neutralGlass: return 0.05;
    }
    return 0.5;
}

} // namespace velmo
