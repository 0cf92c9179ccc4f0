#pragma once
// Shows the active tab's web view in the panel's page area. The views belong
// to their tabs: the host only moves the active one in (filling the host) and
// sends the one it replaces back to the parking window, where it keeps its
// page, history and scripts and still draws for screenshots. While the
// host's window is hidden, or the host has no area (the panel's compact bar),
// the active view is parked too, and comes back when the window is shown and
// the host has a size again.
#include "browser/BrowserTabManager.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace velmo {

class BrowserWebViewHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmo::BrowserTabManager* tabManager READ tabManager WRITE setTabManager NOTIFY tabManagerChanged)
    // The view shown now; null when the host is empty.
    Q_PROPERTY(QQuickItem* hostedView READ hostedView NOTIFY hostedViewChanged)
public:
    explicit BrowserWebViewHost(QQuickItem* parent = nullptr);
    ~BrowserWebViewHost() override;

    BrowserTabManager* tabManager() const { return m_tabs; }
    void setTabManager(BrowserTabManager* tabs);
    QQuickItem* hostedView() const { return m_view; }

signals:
    void tabManagerChanged();
    void hostedViewChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void swap();
    void release();
    // Follows the shown state of the window the host is in now.
    void followWindow(QQuickWindow* window);
    bool isOnScreen() const { return m_followed && m_followed->isVisible(); }
    // A view without width or height neither draws nor grabs.
    bool hasArea() const { return width() > 0 && height() > 0; }

    QPointer<BrowserTabManager> m_tabs;
    QPointer<QQuickItem> m_view;
    QPointer<BrowserPage> m_page;
    QPointer<QQuickWindow> m_followed;
    QMetaObject::Connection m_windowFollow;
};

} // namespace velmo
