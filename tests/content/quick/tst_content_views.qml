import QtQuick
import QtTest
import Velmo.Content

Item {
    id: root
    width: 640
    height: 800

    Component { id: analysisComponent; AnalysisPanelView { width: 600; height: 780 } }
    Component { id: libraryComponent; ContentLibraryPanelView { width: 560; height: 640 } }

    TestCase {
        name: "ContentViews"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_analysis_panel_shows_tabs_and_saves() {
            const panel = fixture.makeAnalysis(2)
            const view = createTemporaryObject(analysisComponent, root, { panel: panel })
            verify(findNamed(view, "tabStrip").visible)
            tryVerify(() => findNamed(view, "pill_1") !== null)
            compare(findNamed(view, "gaugeText").text, "7.6")
            // The first pill selects its tab.
            findNamed(findNamed(view, "pill_0"), "selectButton").clicked()
            compare(panel.activeTabId, panel.tabs.value(0, "key"))
            // A failed save shows on the formula card.
            const save = findNamed(view, "saveButton")
            save.clicked()
            compare(fixture.saveCount(), 1)
            tryVerify(() => findNamed(view, "saveError").visible)
        }

        function test_one_tab_shows_no_strip() {
            const view = createTemporaryObject(analysisComponent, root, { panel: fixture.makeAnalysis(1) })
            verify(!findNamed(view, "tabStrip").visible)
        }

        function test_library_search_reloads_once_after_typing() {
            const model = fixture.makeLibrary()
            const view = createTemporaryObject(libraryComponent, root, { viewModel: model })
            tryVerify(() => model.formulas.count === 2)
            const field = findNamed(view, "searchField")
            field.forceActiveFocus()
            let loads = 0
            model.isLoadingChanged.connect(() => { if (!model.isLoading) ++loads })
            for (const key of [Qt.Key_S, Qt.Key_T, Qt.Key_O, Qt.Key_P, Qt.Key_Space])
                keyClick(key)
            compare(loads, 0)
            tryCompare(model, "searchText", "stop ")
            tryVerify(() => loads === 1, 1000)
            wait(400)
            compare(loads, 1)
            compare(model.formulas.count, 1)
        }

        function test_library_collections_and_tabs() {
            const model = fixture.makeLibrary()
            const view = createTemporaryObject(libraryComponent, root, { viewModel: model })
            mouseClick(findNamed(view, "tab_1"))
            compare(model.selectedTab, 1)
            tryVerify(() => model.posts.count === 1)
            mouseClick(findNamed(view, "tab_2"))
            tryVerify(() => findNamed(view, "collectionsEmpty") !== null && findNamed(view, "collectionsEmpty").visible)
            mouseClick(findNamed(view, "newCollection"))
            const name = findNamed(view, "collectionName")
            keyClick(Qt.Key_Return)
            compare(model.collections.count, 0)
            name.text = "Best"
            name.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(model.collections.count, 1)
            const id = model.collections.value(0, "key")
            mouseClick(findNamed(view, "collection_" + id))
            compare(model.selectedTab, 0)
            compare(model.selectedCollectionId, id)
            compare(model.formulas.count, 0)
            mouseClick(findNamed(view, "tab_0"))
            compare(model.selectedCollectionId, "")
            compare(model.formulas.count, 2)
        }
    }
}
