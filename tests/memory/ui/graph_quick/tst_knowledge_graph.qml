import QtQuick
import QtTest
import Velmo.Memory

// TestCase itself is never shown: the panel lives on a visible stage.
Item {
    id: stage
    width: 900
    height: 600

TestCase {
    id: test
    name: "KnowledgeGraph"
    when: windowShown

    Component {
        id: panelView
        KnowledgeGraphPanelView {}
    }

    function makeView(store) {
        const panel = fixture.makePanel(store)
        const view = createTemporaryObject(panelView, stage, { panel: panel, width: 900, height: 600 })
        verify(view)
        waitForItemPolished(view)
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
        if (item.contentItem && item.contentItem !== item)
            return findByName(item.contentItem, name)
        return null
    }

    function test_counts_data() {
        return [
            { tag: "empty store", store: "empty", text: "0 nodes · 0 edges", chips: 0, saysEmpty: true },
            { tag: "one entity", store: "one", text: "1 node · 0 edges", chips: 1, saysEmpty: false },
        ]
    }
    function test_counts(data) {
        const view = makeView(data.store)
        compare(findByName(view, "countsLabel").text, data.text)
        // An empty graph says how nodes come; a graph with nodes says nothing over them.
        compare(findByName(view, "graphEmptyText").visible, data.saysEmpty)
        compare(view.panel.chips.count, data.chips)
        verify(!findByName(view, "clearButton").visible)
        // A click anywhere on an empty graph leaves the selection absent.
        if (data.store === "empty") {
            mouseClick(findByName(view, "canvas"), 300, 200)
            compare(view.panel.viewModel.selectedNodeId, "")
            verify(!findByName(view, "infoCard").visible)
        }
    }

    function test_chipToggleAndClear() {
        const view = makeView("sample")
        compare(view.panel.chips.count, 2)
        mouseClick(findByName(view, "chip_agent"))
        compare(view.panel.viewModel.selectedTypeFilters, ["agent"])
        compare(view.panel.viewModel.countsText, "2 nodes · 0 edges")
        tryVerify(() => findByName(view, "chip_document") === null)
        const clear = findByName(view, "clearButton")
        verify(clear.visible)
        mouseClick(findByName(view, "chip_agent"))
        compare(view.panel.viewModel.selectedTypeFilters, [])
        tryVerify(() => findByName(view, "chip_document") !== null)
        mouseClick(findByName(view, "chip_document"))
        mouseClick(clear)
        compare(view.panel.viewModel.selectedTypeFilters, [])
        verify(!clear.visible)
    }

    // A search brings what it finds into view, wherever the view was moved.
    function test_searchReloadsOnEveryKey() {
        const view = makeView("sample")
        view.panel.setTranslation(4000, 4000)
        const input = findByName(view, "searchInput")
        mouseClick(input)
        keyClick(Qt.Key_S)
        keyClick(Qt.Key_C)
        compare(view.panel.viewModel.search, "sc")
        compare(view.panel.viewModel.countsText, "1 node · 0 edges")
        const canvas = findByName(view, "canvas")
        tryVerify(() => {
            const at = canvas.nodePosition(fixture.id("scout"))
            return at.x > 0 && at.x < canvas.width && at.y > 0 && at.y < canvas.height
        }, 5000, "the found node on the canvas")
    }

    function test_tapSelectsAndEmptySpaceClears() {
        const view = makeView("sample")
        tryVerify(() => fixture.holdStill(view.panel), 5000)
        const canvas = findByName(view, "canvas")
        view.panel.scale = 0.25
        const at = canvas.nodePosition(fixture.id("scout"))
        verify(at.x > 0 && at.x < canvas.width && at.y > 0 && at.y < canvas.height, "node on the canvas")
        mouseClick(canvas, at.x, at.y)
        compare(view.panel.viewModel.selectedNodeId, fixture.id("scout"))
        const card = findByName(view, "infoCard")
        verify(card.visible)
        compare(findByName(view, "infoType").text, "agent")
        compare(findByName(view, "infoId").text, fixture.id("scout"))
        // A click on the card, even over the graph, is the card's.
        mouseClick(card, 2, 2)
        compare(view.panel.viewModel.selectedNodeId, fixture.id("scout"))
        // A corner no node covers.
        let empty = null
        for (const p of [Qt.point(5, 5), Qt.point(canvas.width - 5, 5), Qt.point(5, canvas.height - 5),
                         Qt.point(canvas.width - 5, canvas.height - 5)])
            if (!empty && canvas.nodeAt(p) === "")
                empty = p
        verify(empty)
        mouseClick(canvas, empty.x, empty.y)
        compare(view.panel.viewModel.selectedNodeId, "")
        verify(!card.visible)
    }

    function test_wheelZooms_data() {
        // A wheel line (120) gives a delta of 4: 25 lines give 100.
        return [
            { tag: "+100", lines: 25, scale: Math.exp(0.5) },
            { tag: "-100", lines: -25, scale: Math.exp(-0.5) },
        ]
    }
    function test_wheelZooms(data) {
        const view = makeView("one")
        const canvas = findByName(view, "canvas")
        mouseWheel(canvas, 200, 200, 0, data.lines * 120)
        fuzzyCompare(view.panel.scale, data.scale, 1e-9)
    }

    function test_wheelAtTheLimitsWritesNothing() {
        const view = makeView("one")
        const canvas = findByName(view, "canvas")
        view.panel.scale = 4
        const writes = view.panel.viewportWrites
        mouseWheel(canvas, 200, 200, 0, 120)
        compare(view.panel.viewportWrites, writes)
        view.panel.scale = 0.25
        mouseWheel(canvas, 200, 200, 0, -120)
        compare(view.panel.viewportWrites, writes + 1)
        compare(view.panel.scale, 0.25)
    }

    function test_resetKeepsNodePositions() {
        const view = makeView("sample")
        tryVerify(() => fixture.holdStill(view.panel), 5000)
        const canvas = findByName(view, "canvas")
        const before = canvas.nodePosition(fixture.id("plan"))
        mouseWheel(canvas, 200, 200, 0, 600)
        mouseDrag(canvas, 3, 3, 40, 30)
        verify(view.panel.scale > 1)
        mouseClick(findByName(view, "resetButton"))
        compare(view.panel.scale, 1)
        compare(view.panel.translationX, 0)
        compare(view.panel.translationY, 0)
        compare(canvas.nodePosition(fixture.id("plan")), before)
    }

    function test_toolbarDragMovesThePanel() {
        const view = makeView("one")
        const toolbar = findByName(view, "toolbar")
        const spy = createTemporaryObject(spyComponent, test, { target: toolbar, signalName: "moveRequested" })
        mouseDrag(toolbar, toolbar.width / 2, toolbar.height / 2, 60, 20)
        compare(spy.count, 1)
        // The window manager's move starts at the press itself, before any
        // motion, so that it also sees the release that ends it.
        mousePress(toolbar, toolbar.width / 2, toolbar.height / 2)
        compare(spy.count, 2)
        mouseRelease(toolbar, toolbar.width / 2, toolbar.height / 2)
        compare(spy.count, 2)
    }

    function test_closeButtonAsksToClose() {
        const view = makeView("one")
        const spy = createTemporaryObject(spyComponent, test, { target: view.panel, signalName: "closeRequested" })
        mouseClick(findByName(view, "closeButton"))
        compare(spy.count, 1)
    }

    Component { id: spyComponent; SignalSpy {} }
}
}
