// The browser panel's state: the address text that follows only changes of the
// active tab's address, the empty state, compact switching, open in the
// default browser, and tab selection bounds.
#include "browser/BrowserPanelModel.h"
#include "browser/FakeBrowserPage.h"
#include "core/NotificationHub.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
using velmo::test::FakeBrowserPage;

namespace {
BrowserTabManager::PageFactory fakes()
{
    return [](QObject*) { return std::make_unique<FakeBrowserPage>(); };
}
FakeBrowserPage* fake(BrowserTab* tab) { return static_cast<FakeBrowserPage*>(tab->page()); }

void load(BrowserTab* tab, const QString& url)
{
    tab->navigate(url, [](const PageOutcome&) {});
    fake(tab)->finish(QStringLiteral("Title"));
}
} // namespace

class TstBrowserPanelModel : public QObject {
    Q_OBJECT
private slots:
    void addressFollowsOnlyChangesOfTheActiveAddress()
    {
        BrowserTabManager tabs(fakes());
        load(tabs.activeTab(), QStringLiteral("http://127.0.0.1/a"));
        BrowserPanelModel panel(&tabs);
        // Made while the tab already has a page: empty until the address changes.
        QCOMPARE(panel.urlText(), QString());
        QVERIFY(!panel.showsEmptyState());

        load(tabs.activeTab(), QStringLiteral("127.0.0.1/b"));
        QCOMPARE(panel.urlText(), QStringLiteral("http://127.0.0.1/b")); // the tab adds the scheme, http for this machine

        // Another tab with the same address leaves an unsent edit alone.
        panel.setUrlText(QStringLiteral("typing"));
        BrowserTab* second = tabs.createUserTab();
        QCOMPARE(panel.urlText(), QString()); // a tab without an address empties the field
        QVERIFY(panel.showsEmptyState());
        load(second, QStringLiteral("http://127.0.0.1/b"));
        panel.setUrlText(QStringLiteral("typing"));
        tabs.setActiveTabIndex(0);
        QCOMPARE(panel.urlText(), QStringLiteral("typing"));
    }

    void collapseAndExpandPostTheChangeAndStartTheToolbarAfresh()
    {
        BrowserTabManager tabs(fakes());
        BrowserPanelModel panel(&tabs);
        load(tabs.activeTab(), QStringLiteral("http://127.0.0.1/a"));
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::browserCompactDidChange);
        panel.collapse();
        QVERIFY(panel.isCompact());
        QVERIFY(tabs.isCompact());
        panel.expand();
        QVERIFY(!panel.isCompact());
        QCOMPARE(posted.count(), 2);
        QCOMPARE(panel.urlText(), QString());
        QCOMPARE(tabs.count(), 1); // the tabs are untouched
    }

    void openInBrowserHandsTheAddressOverAndResetsTheTab()
    {
        BrowserTabManager tabs(fakes());
        BrowserPanelModel panel(&tabs);
        QList<QUrl> opened;
        panel.setOpenExternally([&](const QUrl& url) { opened << url; });
        panel.openInExternalBrowser(); // no address: nothing
        QVERIFY(opened.isEmpty());
        load(tabs.activeTab(), QStringLiteral("http://127.0.0.1/a"));
        panel.openInExternalBrowser();
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/a"))});
        QVERIFY(!tabs.activeTab()->currentURL());
        QVERIFY(panel.showsEmptyState());
    }

    // Only web addresses leave for the desktop; a file, script or data page
    // stays in its tab untouched.
    void openInBrowserHandsOverOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("http") << "http://127.0.0.1/a" << true;
        QTest::newRow("https") << "https://example.org/page?q=1" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("file with host") << "file://localhost/home/user/notes.txt" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>hi</b>" << false;
        QTest::newRow("ftp") << "ftp://example.org/pub" << false;
        QTest::newRow("view-source") << "view-source:https://example.org/" << false;
    }
    void openInBrowserHandsOverOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, handedOver);
        BrowserTabManager tabs(fakes());
        BrowserPanelModel panel(&tabs);
        QList<QUrl> opened;
        panel.setOpenExternally([&](const QUrl& url) { opened << url; });
        BrowserTab* tab = tabs.activeTab();
        tab->navigateTo(QUrl(address), [](const PageOutcome&) {});
        fake(tab)->finish();
        QVERIFY(tab->currentURL());

        panel.openInExternalBrowser();
        QCOMPARE(opened.size(), handedOver ? 1 : 0);
        if (handedOver) {
            QCOMPARE(opened.first(), QUrl(address));
            QVERIFY(!tab->currentURL());
        } else {
            QCOMPARE(tab->currentURL(), std::optional<QUrl>(QUrl(address)));
            QVERIFY(!panel.showsEmptyState());
        }
    }

    void closeRunsTheHandlerOnlyWhenSet()
    {
        BrowserTabManager tabs(fakes());
        BrowserPanelModel panel(&tabs);
        panel.close(); // unset: no effect
        int closes = 0;
        panel.setCloseRequested([&] { ++closes; });
        panel.close();
        QCOMPARE(closes, 1);
    }

    void tabActionsStayInsideTheList_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("active");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("negative") << -1 << 1;
        QTest::newRow("past the end") << 2 << 1;
    }
    void tabActionsStayInsideTheList()
    {
        QFETCH(int, position);
        QFETCH(int, active);
        BrowserTabManager tabs(fakes());
        BrowserPanelModel panel(&tabs);
        panel.newTab();
        QCOMPARE(tabs.count(), 2);
        panel.selectTab(position);
        QCOMPARE(tabs.activeTabIndex(), active);
    }

    void activityShowsOnlyOnInactiveTabsAndANewActiveTabIsAnnounced()
    {
        BrowserTabManager tabs(fakes());
        BrowserPanelModel panel(&tabs);
        BrowserTab* agent = tabs.claimTab(QStringLiteral("eng/ada"), QStringLiteral("Ada"), QStringLiteral("t1"));
        // The empty default tab made way: the agent's tab is active now.
        QCOMPARE(panel.activeTab(), agent);
        tabs.createUserTab();
        agent->markActivity();
        const QModelIndex row = tabs.index(tabs.indexOf(agent));
        QVERIFY(tabs.data(row, BrowserTabManager::ShowsActivityRole).toBool());
        tabs.setActiveTabIndex(row.row());
        QVERIFY(!tabs.data(row, BrowserTabManager::ShowsActivityRole).toBool());
    }

    void tabBarOpacityPerStyle()
    {
        QCOMPARE(BrowserPanelModel::tabBarOpacity(LayoutStyle::deepOcean), 0.5);
        QCOMPARE(BrowserPanelModel::tabBarOpacity(LayoutStyle::liquidGlass), 0.15);
        QCOMPARE(BrowserPanelModel::tabBarOpacity(LayoutStyle::neutralGlass), 0.05);
    }
};

QTEST_GUILESS_MAIN(TstBrowserPanelModel)
#include "tst_browser_panel_model.moc"
