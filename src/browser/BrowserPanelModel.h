#pragma once
// The browser panel's state for its views: the form (expanded or compact bar),
// the toolbar's address text, which follows the active tab's address only when
// it changes, and the panel's actions (collapse, expand, close, open in the
// default browser, back, submit an address).
#include "bridge/CookieImportService.h"
#include "browser/BrowserTabManager.h"
#include "core/PanelLayout.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace velmo {

// How the cookie import banner reaches the exported file and the import.
struct CookieImportHooks {
    std::function<bool()> hasExportedFile;
    std::function<CookieImportResult()> runImport;
};

class BrowserPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(velmo::BrowserTabManager* tabManager READ tabManager CONSTANT)
    Q_PROPERTY(velmo::BrowserTab* activeTab READ activeTab NOTIFY activeTabChanged)
    Q_PROPERTY(bool isCompact READ isCompact NOTIFY compactChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY activeStateChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY activeStateChanged)
    Q_PROPERTY(bool browserSetup READ browserSetup NOTIFY browserSetupChanged)
public:
    using OpenExternally = std::function<void(const QUrl&)>;

    explicit BrowserPanelModel(BrowserTabManager* tabs, QObject* parent = nullptr);

    BrowserTabManager* tabManager() const { return m_tabs; }
    BrowserTab* activeTab() const { return m_tabs ? m_tabs->activeTab() : nullptr; }
    bool isCompact() const { return m_tabs && m_tabs->isCompact(); }
    QString urlText() const { return m_urlText; }
    void setUrlText(const QString& text);
    // No tab, or a tab without an address: the page area shows the empty state.
    bool showsEmptyState() const;
    bool canGoBack() const;
    bool browserSetup() const { return m_browserSetup; }
    void setBrowserSetup(bool value);
    // Where a finished set-up is stored (the "browserSetup" setting).
    void setBrowserSetupStore(std::function<void()> store) { m_storeBrowserSetup = std::move(store); }
    // Marks the browser set up for good: the panel drops the cookie banner.
    void finishBrowserSetup();
    const CookieImportHooks& cookieImport() const { return m_cookieImport; }
    void setCookieImport(CookieImportHooks hooks) { m_cookieImport = std::move(hooks); }

    // What the close button asks for (hiding the panel); unset: nothing.
    void setCloseRequested(std::function<void()> handler) { m_closeRequested = std::move(handler); }
    // How an address reaches the user's default browser.
    void setOpenExternally(OpenExternally open) { m_openExternally = std::move(open); }

    Q_INVOKABLE void collapse();
    Q_INVOKABLE void expand();
    Q_INVOKABLE void close();
    // Hands the active tab's http or https address to the default browser and
    // resets the tab; any other address stays where it is.
    Q_INVOKABLE void openInExternalBrowser();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void submitAddress();
    Q_INVOKABLE void newTab();
    // Selects the tab at a position; a position outside the list does nothing.
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void closeTab(int index);
    // How strongly the tab bar shows the panel colour in a style.
    Q_INVOKABLE static double tabBarOpacity(velmo::LayoutStyle style);

signals:
    void activeTabChanged();
    void activeStateChanged();
    void compactChanged();
    void urlTextChanged();
    void browserSetupChanged();

private:
    void followActiveTab();
    void activeTabStateChanged();
    void setCompact(bool compact);

    QPointer<BrowserTabManager> m_tabs;
    QPointer<BrowserTab> m_watched;
    QMetaObject::Connection m_watch;
    QString m_urlText;
    // The active tab's address as last seen; the text follows only its changes.
    std::optional<QUrl> m_seenUrl;
    bool m_browserSetup = false;
    std::function<void()> m_closeRequested;
    std::function<void()> m_storeBrowserSetup;
    CookieImportHooks m_cookieImport;
    OpenExternally m_openExternally;
};

} // namespace velmo
