import QtQuick
import QtTest
import Velmo.Files
import Velmo.FilesTest

// The explorer panel: its states, rows, Admin badge, the Trash dialog's text
// and the routine row's run button.
Item {
    id: root
    width: 360
    height: 700

    Component {
        id: explorerComponent
        ProjectExplorerView { anchors.fill: parent }
    }

    TestCase {
        name: "ProjectExplorerView"
        when: windowShown

        function test_noProject() {
            const model = Fixtures.explorer("", false)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            compare(findChild(view, "explorerTitle").text, "No Project Selected")
            compare(findChild(view, "explorerStateTitle").text, "No Project Selected")
            verify(!findChild(view, "adminBadge").visible)
        }

        function test_treeSearchAndNoResults() {
            Fixtures.write("shop one/docs/readme.md", "x")
            Fixtures.write("shop one/main.py", "x")
            const model = Fixtures.explorer("shop one", true)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            compare(findChild(view, "explorerTitle").text, "Shop One")
            verify(findChild(view, "adminBadge").visible)
            const tree = findChild(view, "projectTree")
            tryCompare(tree, "count", 3)
            const search = findChild(view, "explorerSearch")
            search.forceActiveFocus()
            for (const c of "zzz")
                keyClick(c)
            keyClick(Qt.Key_Space)
            keyClick("q")
            tryCompare(findChild(view, "explorerStateTitle"), "text", "No Results")
            compare(findChild(view, "explorerStateMessage").text, "No files match 'zzz q'")
            verify(findChild(view, "clearSearch").visible)
            mouseClick(findChild(view, "clearSearch"))
            compare(model.searchQuery, "")
            tryCompare(tree, "count", 3)
        }

        function test_trashDialogText() {
            Fixtures.write("trash/box/a.txt", "x")
            Fixtures.write("trash/box/.b", "x")
            const model = Fixtures.explorer("trash", false)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            model.requestDelete(model.projectFolder + "/box")
            tryVerify(() => findChild(view, "trashDialog").visible)
            compare(findChild(view, "trashDialog").title, "Move \"box\" to Trash?")
            compare(findChild(view, "trashMessage").text,
                    "This folder contains 2 item(s). You can recover it from the Trash.")
            findChild(view, "trashDialog").reject()
            compare(model.nodeToDelete, "")
        }

        function test_routineRunButtonDisabledWhilePending() {
            const path = Fixtures.write("org/knowledge/routines/daily.md", "x")
            const model = Fixtures.explorer("org", true)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            model.toggleExpanded(model.projectFolder + "/knowledge")
            model.toggleExpanded(model.projectFolder + "/knowledge/routines")
            let row = null
            tryVerify(() => (row = findChild(view, "routineRow:daily.md")) !== null)
            const button = findChild(row, "runRoutine")
            verify(button.enabled)
            mouseClick(button)
            tryCompare(button, "enabled", false)
            Fixtures.setRoutineBusy(model, path, false)
            tryCompare(button, "enabled", true)
        }
    }
}
