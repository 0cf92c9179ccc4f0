#pragma once
// Shows the active tab's web view in the panel's page area. The views belong
// to their tabs: the host only moves the active one in (filling the host) and
// sends the one it replaces back to the parking window, where it keeps its
// page, history and scripts and still draws for screenshots.
#include "browser/BrowserTabManager.h"

#include <QPointer>
#include <QQuickItem>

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

private:
    void swap();
    void release();

    QPointer<BrowserTabManager> m_tabs;
    QPointer<QQuickItem> m_view;
    QPointer<BrowserPage> m_page;
};

} // namespace velmo
