import QtQuick
import QtQuick.Controls
import QtTest
import Velmo.Memory

// TestCase itself is never shown: the panel lives on a visible stage.
Item {
    id: stage
    width: 1000
    height: 660

TestCase {
    id: test
    name: "MemoryInspector"
    when: windowShown

    Component {
        id: panelView
        MemoryInspectorPanelView {}
    }

    function makeView(withService) {
        const panel = fixture.makePanel(withService)
        const view = createTemporaryObject(panelView, stage, { panel: panel, width: 1000, height: 660 })
        verify(view)
        tryVerify(() => fixture.settled(panel))
        waitForItemPolished(view)
        wait(50)
        return view
    }

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = findByName(children[i], name)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item) {
            const inContent = findByName(item.contentItem, name)
            if (inContent)
                return inContent
        }
        return null
    }

    function texts(item, out) {
        out = out || []
        if (!item)
            return out
        if (item.text !== undefined && item.visible && typeof item.text === "string")
            out.push(item.text)
        const children = item.children || []
        for (let i = 0; i < children.length; ++i)
            texts(children[i], out)
        if (item.contentItem && item.contentItem !== item)
            texts(item.contentItem, out)
        return out
    }

    function test_tabsSwitchTheContent() {
        const view = makeView(true)
        const names = ["entityList", "relationList", "transactionList", "typeList"]
        for (let tab = 0; tab < 4; ++tab) {
            const button = findByName(view, "tab" + tab)
            mouseClick(button)
            compare(view.viewModel.selectedTab, tab)
            tryVerify(() => findByName(view, names[tab]) !== null)
        }
    }

    function test_noticeClearsWhenTheServiceArrives() {
        const view = makeView(false)
        verify(findByName(view, "unavailable"))
        fixture.attachService(view.panel)
        tryVerify(() => findByName(view, "unavailable") === null)
        verify(findByName(view, "entityList"))
    }

    function test_entityFiltersAndBadges() {
        const view = makeView(true)
        const list = findByName(view, "entityList")
        const shown = list.count
        mouseClick(findByName(view, "entityDeletedSwitch"))
        verify(view.viewModel.includeDeletedEntities)
        tryCompare(list, "count", shown + 1)
        list.forceLayout()
        const badges = []
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row && findByName(row, "deletedBadge").visible)
                badges.push(row.key)
        }
        compare(badges, [fixture.id("gone")])
        view.viewModel.entitySearch = "ALPHA"
        tryCompare(list, "count", 1)
    }

    function test_detailShowsLastUpdateOnlyWhenItDiffers() {
        const view = makeView(true)
        view.viewModel.selectedEntityId = fixture.id("plan")
        tryVerify(() => findByName(view, "row:last update txn") !== null)
        compare(findByName(view, "relationsTitle").text, "Relations (3)")
        view.viewModel.selectedEntityId = fixture.id("notes")
        tryVerify(() => fixture.settled(view.panel))
        tryVerify(() => findByName(view, "row:creation txn") !== null)
        verify(findByName(view, "row:last update txn") === null)
    }

    function test_markupShowsLiterallyAndFetchesNothing() {
        const view = makeView(true)
        view.viewModel.selectedEntityId = fixture.id("html")
        tryVerify(() => findByName(view, "row:title") !== null)
        const value = findByName(findByName(view, "row:title"), "value")
        verify(value.text.startsWith("<img src=http://127.0.0.1:"))
        compare(value.textFormat, TextEdit.PlainText)
        wait(200)
        compare(fixture.serverRequests(), 0)
    }

    function test_transactionCounts() {
        const view = makeView(true)
        mouseClick(findByName(view, "tab2"))
        const list = findByName(view, "transactionList")
        tryVerify(() => list.count > 0)
        list.forceLayout()
        const all = []
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row)
                texts(row, all)
        }
        verify(all.indexOf("· 1 entity") >= 0, all.join("|"))
        verify(all.indexOf("· 1 relation") >= 0)
        verify(findByName(view, "footer").visible === false)
        mouseClick(findByName(view, "rejectedOnly"))
        tryCompare(list, "count", 1)
    }

    // A long JSON line stays inside the pane and scrolls sideways under its bar.
    function test_transactionJsonScrollsSideways() {
        const view = makeView(true)
        mouseClick(findByName(view, "tab2"))
        const list = findByName(view, "transactionList")
        tryVerify(() => list.count > 0)
        list.forceLayout()
        mouseClick(list.itemAtIndex(0))
        tryVerify(() => findByName(view, "payload") !== null)
        const payload = findByName(view, "payload")
        payload.text = "{\"note\": \"" + "x".repeat(400) + "\"}"
        compare(payload.width, payload.parent.width)
        verify(payload.contentWidth > payload.width)
        verify(payload.ScrollBar.horizontal.visible)
        payload.ScrollBar.horizontal.position = 0.5
        verify(payload.contentX > 0)
    }

    function test_ontologyListsTypes() {
        const view = makeView(true)
        mouseClick(findByName(view, "tab3"))
        const list = findByName(view, "typeList")
        tryVerify(() => list.count > 0)
        verify(findByName(view, "layer:__effective__"))
    }
}
}
