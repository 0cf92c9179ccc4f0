#include "browser/BrowserWebViewHost.h"

#include "browser/WebEnginePage.h"

namespace velmo {

BrowserWebViewHost::BrowserWebViewHost(QQuickItem* parent) : QQuickItem(parent)
{
    setClip(true);
}

BrowserWebViewHost::~BrowserWebViewHost()
{
    // Dismantling the host leaves the view to its tab.
    release();
}

void BrowserWebViewHost::setTabManager(BrowserTabManager* tabs)
{
    if (tabs == m_tabs)
        return;
    if (m_tabs)
        disconnect(m_tabs, nullptr, this, nullptr);
    m_tabs = tabs;
    if (tabs)
        connect(tabs, &BrowserTabManager::activeTabChanged, this, &BrowserWebViewHost::swap);
    emit tabManagerChanged();
    swap();
}

void BrowserWebViewHost::swap()
{
    followWindow(window());
    if (!isOnScreen() || !hasArea())
        return release();
    BrowserTab* tab = m_tabs ? m_tabs->activeTab() : nullptr;
    auto* page = tab ? qobject_cast<WebEnginePage*>(tab->page()) : nullptr;
    QQuickItem* view = page ? page->view() : nullptr;
    if (view && view == m_view)
        return; // the same view stays in place
    release();
    if (!view)
        return;
    m_page = page;
    m_view = view;
    view->setParentItem(this);
    view->setPosition(QPointF(0, 0));
    view->setSize(size());
    emit hostedViewChanged();
}

void BrowserWebViewHost::release()
{
    QPointer<QQuickItem> view = std::exchange(m_view, nullptr);
    QPointer<BrowserPage> page = std::exchange(m_page, nullptr);
    if (view && view->parentItem() == this) {
        if (auto* webPage = qobject_cast<WebEnginePage*>(page.data()))
            webPage->park();
    }
    if (view)
        emit hostedViewChanged();
}

void BrowserWebViewHost::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        followWindow(data.window);
        swap();
    }
}

// A hidden window's views neither draw nor grab: the view waits in the
// parking window until this one is shown again.
void BrowserWebViewHost::followWindow(QQuickWindow* window)
{
    if (window == m_followed)
        return;
    disconnect(m_windowFollow);
    m_followed = window;
    if (window)
        m_windowFollow = connect(window, &QWindow::visibleChanged, this, &BrowserWebViewHost::swap);
}

void BrowserWebViewHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A host that shrinks to nothing (the compact bar) parks its view.
    if (hasArea() != (oldGeometry.width() > 0 && oldGeometry.height() > 0))
        return swap();
    if (m_view && m_view->parentItem() == this)
        m_view->setSize(newGeometry.size());
}

} // namespace velmo
