#include "browser/BrowserTabManager.h"

#include "core/Log.h"

namespace velmo {

namespace {
QString threadText(const std::optional<QString>& threadId) { return threadId.value_or(QStringLiteral("nil")); }
} // namespace

BrowserTabManager::BrowserTabManager(PageFactory factory, QObject* parent)
    : QAbstractListModel(parent), m_factory(std::move(factory))
{
    addDefaultUserTab();
}

BrowserTabManager::~BrowserTabManager() = default;

int BrowserTabManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant BrowserTabManager::data(const QModelIndex& index, int role) const
{
    BrowserTab* tab = index.isValid() ? tabAt(index.row()) : nullptr;
    if (!tab)
        return {};
    switch (role) {
    case TabRole: return QVariant::fromValue(tab);
    case Qt::DisplayRole:
    case TitleRole: return tab->displayTitle();
    case AgentNameRole: return tab->agentName().value_or(QString());
    case IsAgentRole: return !tab->isUserTab();
    case IsLoadingRole: return tab->isLoading();
    case HasActivityRole: return tab->hasActivity();
    case IsActiveRole: return index.row() == m_activeTabIndex;
    case IsPopupRole: return tab->isPopup();
    // The dot marks activity in a tab the user is not looking at.
    case ShowsActivityRole: return tab->hasActivity() && index.row() != m_activeTabIndex;
    }
    return {};
}

QHash<int, QByteArray> BrowserTabManager::roleNames() const
{
    return {{TabRole, "tab"}, {TitleRole, "title"}, {AgentNameRole, "agentName"}, {IsAgentRole, "isAgent"},
            {IsLoadingRole, "isLoading"}, {HasActivityRole, "hasActivity"}, {IsActiveRole, "isActive"},
            {IsPopupRole, "isPopup"}, {ShowsActivityRole, "showsActivity"}};
}

BrowserTab* BrowserTabManager::tabAt(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].get() : nullptr;
}

int BrowserTabManager::indexOf(const BrowserTab* tab) const
{
    for (int i = 0; tab && i < count(); ++i)
        if (m_tabs[size_t(i)]->id() == tab->id())
            return i;
    return -1;
}

BrowserTab* BrowserTabManager::activeTab() const
{
    return tabAt(m_activeTabIndex);
}

void BrowserTabManager::setActiveTabIndex(int index)
{
    if (index == m_activeTabIndex || index < 0 || index >= count())
        return;
    const int previous = m_activeTabIndex;
    m_activeTabIndex = index;
    emit dataChanged(this->index(previous), this->index(previous), {IsActiveRole, ShowsActivityRole});
    emit dataChanged(this->index(index), this->index(index), {IsActiveRole, ShowsActivityRole});
    emit activeTabChanged();
}

void BrowserTabManager::setCompact(bool compact)
{
    if (compact == m_isCompact)
        return;
    m_isCompact = compact;
    emit compactChanged();
}

BrowserTab* BrowserTabManager::makeTab(TabIdentity identity, QObject* popupRequest)
{
    auto tab = std::make_unique<BrowserTab>(m_factory(popupRequest), std::move(identity));
    tab->setLoadTimeout(m_loadTimeoutMs);
    BrowserTab* raw = tab.get();
    // The page's window requests reach the manager only while the tab is listed.
    connect(raw->page(), &BrowserPage::newTabRequested, this, [this](const QUrl& url) {
        logInfo(browser) << QStringLiteral("coordinator: target=_blank link detected, opening in new tab: %1")
                .arg(url.toString(QUrl::RemoveQuery));
        QTimer::singleShot(0, this, [this, url] { createUserTab(url); });
    });
    connect(raw->page(), &BrowserPage::popupRequested, this, [this, raw](QObject* request) {
        logInfo(browser) << QStringLiteral("coordinator: window.open() detected — creating popup tab");
        createPopupTab(request, raw);
    });
    connect(raw->page(), &BrowserPage::closeRequested, this, [this, raw] {
        logInfo(browser) << QStringLiteral("coordinator: window.close() called — removing popup tab");
        QTimer::singleShot(0, this, [this, id = raw->id()] {
            for (const auto& t : m_tabs)
                if (t->id() == id)
                    return closeTab(t.get());
        });
    });
    connect(raw, &BrowserTab::stateChanged, this, [this, raw] { tabStateChanged(raw); });
    connect(raw, &BrowserTab::socialPageLoaded, this, [this, raw] { emit socialPageLoaded(raw); });
    connect(raw, &BrowserTab::overlayMessage, this, [this](const QVariantMap& body, const QUrl& pageUrl) {
        m_overlayHandler.receive(body, pageUrl);
    });
    append(std::move(tab));
    return raw;
}

void BrowserTabManager::append(std::unique_ptr<BrowserTab> tab)
{
    beginInsertRows({}, count(), count());
    m_tabs.push_back(std::move(tab));
    endInsertRows();
    emit tabsChanged();
    // A tab that lands on the active position (after the list emptied, or the
    // retired default tab) is the new active tab, though the index stayed.
    if (m_activeTabIndex == count() - 1) {
        emit dataChanged(index(m_activeTabIndex), index(m_activeTabIndex), {IsActiveRole, ShowsActivityRole});
        emit activeTabChanged();
    }
}

std::unique_ptr<BrowserTab> BrowserTabManager::takeAt(int index)
{
    beginRemoveRows({}, index, index);
    std::unique_ptr<BrowserTab> tab = std::move(m_tabs[size_t(index)]);
    m_tabs.erase(m_tabs.begin() + index);
    endRemoveRows();
    emit tabsChanged();
    disconnect(tab->page(), nullptr, this, nullptr);
    disconnect(tab.get(), nullptr, this, nullptr);
    return tab;
}

void BrowserTabManager::tabStateChanged(BrowserTab* tab)
{
    const int row = indexOf(tab);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {TitleRole, IsLoadingRole, HasActivityRole, ShowsActivityRole, Qt::DisplayRole});
}

// Drops a removed tab after its reset; it goes on the next turn of the event
// loop so that a page that asked for its own close is not deleted in its call.
static void dispose(std::unique_ptr<BrowserTab> tab)
{
    tab->reset();
    tab.release()->deleteLater();
}

void BrowserTabManager::addDefaultUserTab()
{
    makeTab(TabIdentity{}, nullptr);
    m_activeTabIndex = 0;
    emit activeTabChanged();
}

void BrowserTabManager::clampActiveIndex()
{
    if (m_tabs.empty()) {
        addDefaultUserTab();
        return;
    }
    if (m_activeTabIndex >= count())
        m_activeTabIndex = count() - 1;
    emit dataChanged(index(0), index(count() - 1), {IsActiveRole, ShowsActivityRole});
    emit activeTabChanged();
}

int BrowserTabManager::agentTabCount() const
{
    return int(std::count_if(m_tabs.begin(), m_tabs.end(), [](const auto& t) { return !t->isUserTab(); }));
}

BrowserTab* BrowserTabManager::claimTab(const QString& agentId, const QString& agentName,
                                        const std::optional<QString>& threadId)
{
    for (const auto& tab : m_tabs) {
        if (tab->agentId() == agentId && tab->threadId() == threadId) {
            logDebug(browser) << QStringLiteral("tabManager: REUSE tab [%1] agent=%2 (%3) thread=%4 — totalTabs=%5 agentTabs=%6")
                    .arg(tab->shortId(), agentName, agentId, threadText(threadId)).arg(count()).arg(agentTabCount());
            return tab.get();
        }
    }
    if (count() == 1 && m_tabs.front()->isUserTab() && !m_tabs.front()->currentURL()) {
        logInfo(browser) << QStringLiteral("tabManager: Retiring empty default user tab [%1] before claiming for %2")
                .arg(m_tabs.front()->shortId(), agentName);
        dispose(takeAt(0));
    }
    if (!m_agentPools.contains(agentId)) {
        m_agentPools.insert(agentId, m_nextPool++);
        logDebug(browser) << QStringLiteral("tabManager: Created process pool for agent: ") + agentId;
    }
    BrowserTab* tab = makeTab(TabIdentity{agentId, agentName, threadId, false}, nullptr);
    if (m_activeTabIndex >= count()) {
        m_activeTabIndex = count() - 1;
        emit activeTabChanged();
    }
    logInfo(browser) << QStringLiteral("tabManager: CREATE tab [%1] agent=%2 (%3) thread=%4 — totalTabs=%5 agentTabs=%6")
            .arg(tab->shortId(), agentName, agentId, threadText(threadId)).arg(count()).arg(agentTabCount());
    return tab;
}

BrowserTab* BrowserTabManager::createUserTab(const QUrl& url)
{
    BrowserTab* tab = makeTab(TabIdentity{}, nullptr);
    setActiveTabIndex(count() - 1);
    logInfo(browser) << QStringLiteral("tabManager: Created user tab [%1], total: %2").arg(tab->shortId()).arg(count());
    if (!url.isEmpty())
        tab->navigateTo(url, [](const PageOutcome&) {});
    return tab;
}

BrowserTab* BrowserTabManager::createPopupTab(QObject* popupRequest, BrowserTab* opener)
{
    TabIdentity identity;
    if (opener)
        identity = TabIdentity{opener->agentId(), opener->agentName(), opener->threadId(), true};
    identity.isPopup = true;
    BrowserTab* tab = makeTab(identity, popupRequest);
    setActiveTabIndex(count() - 1);
    logInfo(browser) << QStringLiteral("tabManager: Created popup tab [%1], total: %2").arg(tab->shortId()).arg(count());
    return tab;
}

void BrowserTabManager::closeTab(BrowserTab* tab)
{
    const int position = indexOf(tab);
    if (position < 0)
        return;
    const QString shortId = tab->shortId();
    dispose(takeAt(position));
    logInfo(browser) << QStringLiteral("tabManager: Removed tab [%1], remaining: %2").arg(shortId).arg(count());
    if (!m_tabs.empty() && m_activeTabIndex < count() && position < m_activeTabIndex)
        --m_activeTabIndex;
    clampActiveIndex();
}

void BrowserTabManager::retireTab(const QString& threadId)
{
    const auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const auto& t) { return t->threadId() == threadId; });
    if (it == m_tabs.end())
        return;
    BrowserTab* tab = it->get();
    logInfo(browser) << QStringLiteral("tabManager: RETIRE tab [%1] thread=%2 agent=%3")
            .arg(tab->shortId(), threadId, tab->agentName().value_or(QStringLiteral("unknown")));
    dispose(takeAt(int(it - m_tabs.begin())));
    clampActiveIndex();
}

int BrowserTabManager::softReset()
{
    const int agentTabs = agentTabCount();
    if (agentTabs == 0)
        return 0;
    logInfo(browser) << QStringLiteral("tabManager: Soft reset — closing %1 agent tab(s)").arg(agentTabs);
    for (int i = count() - 1; i >= 0; --i)
        if (!m_tabs[size_t(i)]->isUserTab())
            dispose(takeAt(i));
    const int pools = int(m_agentPools.size());
    m_agentPools.clear();
    logInfo(browser) << QStringLiteral("tabManager: Dropped %1 agent process pool(s)").arg(pools);
    clampActiveIndex();
    return agentTabs;
}

} // namespace velmo
