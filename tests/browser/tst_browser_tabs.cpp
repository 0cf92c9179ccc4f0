// Tab manager rules and a tab's load waits, over fake pages.
#include "browser/BrowserTabManager.h"
#include "browser/FakeBrowserPage.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace velmo;
using velmo::test::FakeBrowserPage;

namespace {
BrowserTabManager::PageFactory fakes()
{
    return [](QObject*) { return std::make_unique<FakeBrowserPage>(); };
}
FakeBrowserPage* fake(BrowserTab* tab) { return static_cast<FakeBrowserPage*>(tab->page()); }

// Loads a page in the tab so that it is no longer empty.
void loadPage(BrowserTab* tab, const QString& url = QStringLiteral("https://example.org/"))
{
    tab->navigate(url, [](const PageOutcome&) {});
    fake(tab)->finish();
}
} // namespace

class TstBrowserTabs : public QObject {
    Q_OBJECT
private slots:
    void newManagerHasOneEmptyUserTab();
    void firstClaimRetiresEmptyDefaultTab();
    void claimKeepsLoadedUserTabShown();
    void claimReusesOnlySameThread();
    void closeKeepsTheRightTabShown_data();
    void closeKeepsTheRightTabShown();
    void closingLastTabLeavesEmptyUserTab();
    void softResetClosesAgentTabsAndPools();
    void retireRemovesThreadTabButNotItsPopup();
    void normalizesAddresses_data();
    void normalizesAddresses();
    void invalidAddressFailsWithoutChange();
    void waitEndsOnceOnEveryPath();
    void scriptOverlapIsCountedAndNeverNegative();
    void aScrollWhoseTabClosesInItsPauseEndsOnce();
    void displayTitleAndReset();
};

void TstBrowserTabs::newManagerHasOneEmptyUserTab()
{
    BrowserTabManager manager(fakes());
    QAbstractItemModelTester tester(&manager);
    QCOMPARE(manager.count(), 1);
    QVERIFY(manager.activeTab()->isUserTab());
    QVERIFY(!manager.activeTab()->currentURL());
    QCOMPARE(manager.agentPoolCount(), 0);
}

void TstBrowserTabs::firstClaimRetiresEmptyDefaultTab()
{
    BrowserTabManager manager(fakes());
    QAbstractItemModelTester tester(&manager);
    BrowserTab* tab = manager.claimTab("A", "Alice", QStringLiteral("T"));
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.activeTab(), tab);
    QCOMPARE(tab->agentName(), QStringLiteral("Alice"));
    QVERIFY(manager.hasAgentPool("A"));
}

void TstBrowserTabs::claimKeepsLoadedUserTabShown()
{
    BrowserTabManager manager(fakes());
    BrowserTab* user = manager.activeTab();
    loadPage(user);
    manager.claimTab("A", "A", std::nullopt);
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.activeTab(), user);
}

void TstBrowserTabs::claimReusesOnlySameThread()
{
    BrowserTabManager manager(fakes());
    loadPage(manager.activeTab());
    BrowserTab* t = manager.claimTab("A", "A", QStringLiteral("T"));
    manager.setActiveTabIndex(0);
    QCOMPARE(manager.claimTab("A", "A", QStringLiteral("T")), t);
    QCOMPARE(manager.activeTabIndex(), 0);
    QVERIFY(manager.claimTab("A", "A", std::nullopt) != t);
    QVERIFY(manager.claimTab("A", "A", QStringLiteral("T2")) != t);
    QCOMPARE(manager.count(), 4);
    QCOMPARE(manager.agentPoolCount(), 1);
}

void TstBrowserTabs::closeKeepsTheRightTabShown_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("expectedShown"); // index into the original list
    QTest::newRow("earlier tab closed") << 2 << 0 << 2;
    QTest::newRow("shown middle closed") << 1 << 1 << 2;
    QTest::newRow("shown last closed") << 2 << 2 << 1;
}

void TstBrowserTabs::closeKeepsTheRightTabShown()
{
    QFETCH(int, shown);
    QFETCH(int, closed);
    QFETCH(int, expectedShown);
    BrowserTabManager manager(fakes());
    QAbstractItemModelTester tester(&manager);
    manager.createUserTab();
    manager.createUserTab();
    QList<BrowserTab*> tabs{manager.tabAt(0), manager.tabAt(1), manager.tabAt(2)};
    manager.setActiveTabIndex(shown);
    manager.closeTab(tabs[closed]);
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.activeTab(), tabs[expectedShown]);
}

void TstBrowserTabs::closingLastTabLeavesEmptyUserTab()
{
    BrowserTabManager manager(fakes());
    BrowserTab* only = manager.activeTab();
    loadPage(only);
    manager.closeTab(only);
    QCOMPARE(manager.count(), 1);
    QVERIFY(manager.activeTab() != only);
    QVERIFY(!manager.activeTab()->currentURL());
    manager.closeTab(only); // no longer listed: nothing happens
    QCOMPARE(manager.count(), 1);
}

void TstBrowserTabs::softResetClosesAgentTabsAndPools()
{
    BrowserTabManager manager(fakes());
    BrowserTab* user1 = manager.activeTab();
    loadPage(user1);
    manager.claimTab("A", "A", QStringLiteral("T"));
    // [user1, agent] -> [agent, user1, user2] order is not needed; check counts and index.
    BrowserTab* user2 = manager.createUserTab();
    manager.setActiveTabIndex(1);
    QCOMPARE(manager.softReset(), 1);
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.tabAt(0), user1);
    QCOMPARE(manager.activeTab(), user2);
    QCOMPARE(manager.agentPoolCount(), 0);
    QCOMPARE(manager.softReset(), 0);
}

void TstBrowserTabs::retireRemovesThreadTabButNotItsPopup()
{
    BrowserTabManager manager(fakes());
    BrowserTab* tab = manager.claimTab("A", "A", QStringLiteral("T"));
    emit tab->page()->popupRequested(nullptr);
    QCOMPARE(manager.count(), 2);
    BrowserTab* popup = manager.activeTab();
    QVERIFY(popup->isPopup());
    QCOMPARE(popup->agentId(), QStringLiteral("A"));
    QCOMPARE(popup->threadId(), QStringLiteral("T"));
    manager.retireTab(QStringLiteral("nobody"));
    QCOMPARE(manager.count(), 2);
    manager.retireTab(QStringLiteral("T"));
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.activeTab(), popup);
    // The popup now answers for the thread.
    QCOMPARE(manager.claimTab("A", "A", QStringLiteral("T")), popup);
}

void TstBrowserTabs::normalizesAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare host") << "example.org/x" << "https://example.org/x";
    QTest::newRow("http kept") << "http://example.org/" << "http://example.org/";
    QTest::newRow("file kept") << "file:///tmp/a.html" << "file:///tmp/a.html";
    QTest::newRow("capital scheme") << "HTTP://example.org" << "https://HTTP://example.org";
    QTest::newRow("spaces") << "not a url" << "";
    // This machine, or any host with a port, is guessed as plain http, as a browser does.
    QTest::newRow("loopback with port") << "127.0.0.1:8000/second.html" << "http://127.0.0.1:8000/second.html";
    QTest::newRow("localhost") << "localhost/a" << "http://localhost/a";
    QTest::newRow("dev localhost") << "app.localhost" << "http://app.localhost";
    QTest::newRow("loopback v6") << "[::1]/x" << "http://[::1]/x";
    QTest::newRow("host with port") << "example.org:8080/x" << "http://example.org:8080/x";
    QTest::newRow("other address") << "10.0.0.1/x" << "https://10.0.0.1/x";
}

void TstBrowserTabs::normalizesAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::optional<QUrl> url = BrowserTab::normalizedURL(text);
    QCOMPARE(url ? url->toString() : QString(), expected.isEmpty() ? QString() : QUrl(expected).toString());
}

void TstBrowserTabs::invalidAddressFailsWithoutChange()
{
    BrowserTabManager manager(fakes());
    BrowserTab* tab = manager.activeTab();
    QString error;
    tab->navigate(QStringLiteral("not a url"), [&](const PageOutcome& o) { error = o.error; });
    QCOMPARE(error, QStringLiteral("Invalid URL: not a url"));
    QVERIFY(!tab->isLoading());
    QVERIFY(!tab->currentURL());
}

void TstBrowserTabs::waitEndsOnceOnEveryPath()
{
    BrowserTabManager manager(fakes());
    manager.setLoadTimeout(50);
    BrowserTab* tab = manager.createUserTab();
    QList<QString> ends;
    auto record = [&](const PageOutcome& o) { ends << (o.ok() ? QStringLiteral("ok") : o.error); };

    tab->navigate(QStringLiteral("https://a.test/"), record);
    tab->navigate(QStringLiteral("https://b.test/"), record); // supersedes the first wait
    QCOMPARE(ends.size(), 1);
    QVERIFY(ends[0].contains("superseded"));
    fake(tab)->finish();
    QCOMPARE(ends.last(), QStringLiteral("ok"));

    tab->navigate(QStringLiteral("https://stalled.test/"), record); // never finishes
    QTRY_COMPARE(ends.size(), 3);
    QCOMPARE(ends.last(), QStringLiteral("The request timed out."));
    QVERIFY(!tab->isLoading());

    tab->navigate(QStringLiteral("https://c.test/"), record);
    emit tab->page()->navigationFailed(QStringLiteral("net::ERR_FAILED"));
    QCOMPARE(ends.last(), QStringLiteral("net::ERR_FAILED"));

    tab->navigate(QStringLiteral("https://d.test/"), record);
    manager.closeTab(tab);
    QCOMPARE(ends.size(), 5);
    // A wait of the same length begun after it times out after a late timeout of the closed tab would have come.
    QString laterEnd;
    manager.createUserTab()->navigate(QStringLiteral("https://stalled.test/"),
                                      [&](const PageOutcome& o) { laterEnd = o.error; });
    QTRY_COMPARE(laterEnd, QStringLiteral("The request timed out."));
    QVERIFY2(ends.size() == 5, qPrintable(QStringLiteral("the closed tab's wait ended again: ") + ends.last()));
}

void TstBrowserTabs::scriptOverlapIsCountedAndNeverNegative()
{
    BrowserTabManager manager(fakes());
    BrowserTab* tab = manager.activeTab();
    fake(tab)->holdScripts = true;
    int ended = 0;
    tab->evaluateJavaScript("1", [&](const PageOutcome&) { ++ended; });
    tab->evaluateJavaScript("2", [&](const PageOutcome&) { ++ended; });
    QCOMPARE(tab->inFlightJSCount(), 2);
    QCOMPARE(tab->jsSequenceCounter(), 2);
    for (auto& done : fake(tab)->pendingScripts)
        done(PageOutcome::success());
    fake(tab)->pendingScripts.clear();
    QCOMPARE(ended, 2);
    QCOMPARE(tab->inFlightJSCount(), 0);
}

// The scroll's script has answered and the tab pauses before it reports;
// a close in that pause still ends the scroll, once.
void TstBrowserTabs::aScrollWhoseTabClosesInItsPauseEndsOnce()
{
    BrowserTabManager manager(fakes());
    BrowserTab* tab = manager.createUserTab();
    QList<QString> ends;
    tab->scroll(ScrollDirection::down, 100, [&](const PageOutcome& o) { ends << (o.ok() ? QStringLiteral("ok") : o.error); });
    QCOMPARE(fake(tab)->scripts.size(), 1);
    QVERIFY(ends.isEmpty());
    manager.closeTab(tab);
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 3 * BrowserTab::kScrollSettleMs);
    QCOMPARE(ends.first(), QStringLiteral("The tab was closed"));
    QTest::qWait(BrowserTab::kScrollSettleMs);
    QCOMPARE(ends.size(), 1);
}

void TstBrowserTabs::displayTitleAndReset()
{
    BrowserTabManager manager(fakes());
    BrowserTab* tab = manager.activeTab();
    QCOMPARE(tab->displayTitle(), QStringLiteral("New Tab"));
    loadPage(tab);
    QCOMPARE(tab->displayTitle(), QStringLiteral("Page"));
    tab->reset();
    QVERIFY(!tab->currentURL());
    QCOMPARE(tab->displayTitle(), QStringLiteral("New Tab"));
    emit tab->page()->popupRequested(nullptr);
    QCOMPARE(manager.activeTab()->displayTitle(), QStringLiteral("Popup"));
}

QTEST_GUILESS_MAIN(TstBrowserTabs)
#include "tst_browser_tabs.moc"
