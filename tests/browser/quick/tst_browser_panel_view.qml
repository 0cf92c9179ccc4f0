import QtQuick
import QtTest
import Velmo.Browser

// The browser panel over a real panel model and tab manager with stand-in
// pages: the expanded form (header, toolbar, tab bar, empty state), tabs and
// the address field, and the compact bar with its buttons.
Item {
    id: stage
    width: 720
    height: 480

    TestCase {
        name: "BrowserPanelView"
        when: windowShown

        Component { id: panelView; BrowserPanelView { width: stage.width; height: stage.height; panel: browserStage.panel } }

        function init() {
            browserStage.reset()
        }

        function child(view, name) {
            const item = findChild(view, name)
            verify(item, name)
            return item
        }

        function shown(view, name) {
            const item = findChild(view, name)
            return item !== null && item.visible
        }

        // The tab strip's item at a position, once the strip has laid it out.
        function tabItem(view, index) {
            const list = child(view, "tabList")
            tryVerify(() => list.itemAtIndex(index) !== null, 3000, "tab " + index)
            return list.itemAtIndex(index)
        }

        function tabTitles(view) {
            const titles = []
            for (let i = 0; i < child(view, "tabList").count; ++i)
                titles.push(findChild(tabItem(view, i), "tabTitle").text)
            return titles
        }

        function test_expandedFormFollowsTheActiveTab() {
            const view = createTemporaryObject(panelView, stage)
            verify(shown(view, "browserHeader"))
            verify(shown(view, "browserToolbar"))
            verify(!shown(view, "compactBar"))
            verify(shown(view, "emptyState"))
            verify(!child(view, "backButton").enabled)
            verify(!shown(view, "headerPageTitle"))
            compare(tabTitles(view), ["New Tab"])

            browserStage.load("https://example.org/a", "Example page")
            tryVerify(() => !shown(view, "emptyState"))
            compare(child(view, "headerPageTitle").text, "Example page")
            verify(shown(view, "headerPageTitle"))
            compare(child(view, "addressField").text, "https://example.org/a")
            compare(tabTitles(view), ["Example page"])

            // A new tab is empty and active; the first comes back with a click.
            mouseClick(child(view, "newTabButton"))
            compare(tabTitles(view), ["Example page", "New Tab"])
            verify(shown(view, "emptyState"))
            compare(child(view, "addressField").text, "")
            mouseClick(tabItem(view, 0))
            tryVerify(() => !shown(view, "emptyState"))
            compare(child(view, "headerPageTitle").text, "Example page")
        }

        function test_anAddressTypedAndSentLoadsInTheActiveTab() {
            const view = createTemporaryObject(panelView, stage)
            const field = child(view, "addressField")
            mouseClick(field)
            verify(field.activeFocus)
            for (const c of "example.org/b")
                keyClick(c)
            keyClick(Qt.Key_Return)
            compare(browserStage.loads(), ["https://example.org/b"])
            browserStage.finishActive("Typed")
            tryVerify(() => !shown(view, "emptyState"))
            compare(tabTitles(view), ["Typed"])
        }

        function test_agentTabsCarryTheirAgentsBadge() {
            const view = createTemporaryObject(panelView, stage)
            browserStage.claimAgentTab("eng/ada", "Ada")
            tryCompare(child(view, "tabList"), "count", 1) // the empty default tab made way
            const badge = findChild(tabItem(view, 0), "agentBadge")
            verify(badge)
            verify(badge.visible)
        }

        function test_compactBarReplacesHeaderAndToolbarAndComesBack() {
            const view = createTemporaryObject(panelView, stage)
            browserStage.load("https://example.org/a", "Example page")
            mouseClick(child(view, "collapseButton"))
            verify(browserStage.panel.isCompact)
            tryVerify(() => shown(view, "compactBar"))
            verify(!shown(view, "browserHeader"))
            verify(!shown(view, "browserToolbar"))
            verify(shown(view, "tabList"))
            verify(!shown(view, "compactLoading"))

            mouseClick(child(view, "compactCloseButton"))
            compare(browserStage.closeRequests, 1)

            mouseClick(child(view, "expandButton"))
            verify(!browserStage.panel.isCompact)
            tryVerify(() => shown(view, "browserHeader"))
            verify(shown(view, "browserToolbar"))
            verify(!shown(view, "compactBar"))
            compare(child(view, "addressField").text, "") // the toolbar starts afresh
        }

        function test_openInBrowserFromTheCompactBarEmptiesTheTab() {
            const view = createTemporaryObject(panelView, stage)
            browserStage.load("https://example.org/a", "Example page")
            mouseClick(child(view, "collapseButton"))
            tryVerify(() => shown(view, "compactBar"))
            mouseClick(child(view, "openButton"))
            compare(browserStage.opened, ["https://example.org/a"])
            tryVerify(() => shown(view, "emptyState"))
        }

        function test_unfinishedSetupShowsTheCookieBanner() {
            browserStage.setSetUp(false)
            const view = createTemporaryObject(panelView, stage)
            verify(shown(view, "cookieBannerLoader"))
            mouseClick(child(view, "collapseButton"))
            tryVerify(() => shown(view, "compactBar"))
            verify(findChild(view, "cookieBannerLoader") === null || !shown(view, "cookieBannerLoader"))
        }
    }
}
