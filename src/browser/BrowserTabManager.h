#pragma once
// The one owner of the browser's tabs: user tabs, agent threads' tabs and
// popups. There is always at least one tab and the active index is valid.
#include "browser/BrowserTab.h"
#include "browser/OverlayMessageHandler.h"

#include <QAbstractListModel>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace velmo {

class BrowserTabManager : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int activeTabIndex READ activeTabIndex WRITE setActiveTabIndex NOTIFY activeTabChanged)
    Q_PROPERTY(BrowserTab* activeTab READ activeTab NOTIFY activeTabChanged)
    Q_PROPERTY(bool isCompact READ isCompact WRITE setCompact NOTIFY compactChanged)
public:
    enum Role { TabRole = Qt::UserRole + 1, TitleRole, AgentNameRole, IsAgentRole, IsLoadingRole, HasActivityRole, IsActiveRole,
                IsPopupRole, ShowsActivityRole };

    // Makes a tab's page; `popupRequest` is the engine's request for a popup
    // window, null for every other tab.
    using PageFactory = std::function<std::unique_ptr<BrowserPage>(QObject* popupRequest)>;

    explicit BrowserTabManager(PageFactory factory, QObject* parent = nullptr);
    ~BrowserTabManager() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_tabs.size()); }
    BrowserTab* tabAt(int index) const;
    int indexOf(const BrowserTab* tab) const;
    BrowserTab* activeTab() const;
    int activeTabIndex() const { return m_activeTabIndex; }
    void setActiveTabIndex(int index);
    bool isCompact() const { return m_isCompact; }
    void setCompact(bool compact);
    // The agents that have a "process pool": bookkeeping only, since every
    // tab shares the one profile.
    int agentPoolCount() const { return int(m_agentPools.size()); }
    bool hasAgentPool(const QString& agentId) const { return m_agentPools.contains(agentId); }
    // The load-wait limit given to every new tab.
    void setLoadTimeout(int ms) { m_loadTimeoutMs = ms; }
    // The one receiver of every tab's overlay messages.
    OverlayMessageHandler& overlayMessageHandler() { return m_overlayHandler; }

    BrowserTab* claimTab(const QString& agentId, const QString& agentName, const std::optional<QString>& threadId);
    Q_INVOKABLE BrowserTab* createUserTab(const QUrl& url = QUrl());
    BrowserTab* createPopupTab(QObject* popupRequest, BrowserTab* opener);
    Q_INVOKABLE void closeTab(BrowserTab* tab);
    Q_INVOKABLE void closeTabAt(int index) { closeTab(tabAt(index)); }
    void retireTab(const QString& threadId);
    int softReset();

signals:
    void activeTabChanged();
    void compactChanged();
    void tabsChanged();
    // A tab finished loading a page on the social site.
    void socialPageLoaded(BrowserTab* tab);

private:
    BrowserTab* makeTab(TabIdentity identity, QObject* popupRequest);
    void append(std::unique_ptr<BrowserTab> tab);
    std::unique_ptr<BrowserTab> takeAt(int index);
    void addDefaultUserTab();
    void clampActiveIndex();
    int agentTabCount() const;
    void tabStateChanged(BrowserTab* tab);

    PageFactory m_factory;
    std::vector<std::unique_ptr<BrowserTab>> m_tabs;
    int m_activeTabIndex = 0;
    bool m_isCompact = false;
    QHash<QString, int> m_agentPools;
    int m_nextPool = 1;
    int m_loadTimeoutMs = BrowserTab::kDefaultLoadTimeoutMs;
    OverlayMessageHandler m_overlayHandler;
};

} // namespace velmo
