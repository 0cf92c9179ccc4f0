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
            const settings = findChild(view, "openSettings")
            verify(settings.visible)
            compare(settings.text, "Open Settings")
            const before = Fixtures.settingsRequests()
            mouseClick(settings)
            compare(Fixtures.settingsRequests(), before + 1)
        }

        function test_openSettingsOnlyWithoutAProject() {
            Fixtures.write("settings/a.txt", "x")
            const model = Fixtures.explorer("settings", false)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            model.searchQuery = "nothing matches"
            tryCompare(findChild(view, "explorerStateTitle"), "text", "No Results")
            verify(!findChild(view, "openSettings").visible)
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

        function test_aRefusedDropIsShownUntilDismissed() {
            Fixtures.write("drops/box/a.txt", "x")
            const model = Fixtures.explorer("drops", false)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            const error = findChild(view, "explorerError")
            verify(!error.visible)
            verify(model.handleDrop(["https://example.com/page"], model.projectFolder + "/box"))
            tryCompare(error, "text", "Only local files can be dropped")
            verify(error.visible)
            mouseClick(findChild(view, "dismissExplorerError"))
            compare(model.errorText, "")
            verify(!error.visible)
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
            // Drawn in the dialog's own text colour, the one its background is made for.
            const dialog = findChild(view, "trashDialog")
            verify(Qt.colorEqual(findChild(view, "trashMessage").color, dialog.palette.windowText))
            findChild(view, "trashDialog").reject()
            compare(model.nodeToDelete, "")
        }

        function test_rowsDragOutAsUriLists() {
            Fixtures.write("drag/a b%.txt", "x")
            const model = Fixtures.explorer("drag", false)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            let row = null
            tryVerify(() => (row = findChild(view, "treeRow:a b%.txt")) !== null)
            const proxy = findChild(row, "dragProxy")
            verify(proxy.enabledForDrag)
            compare(proxy.Drag.mimeData["text/uri-list"],
                    "file://" + encodeURI(model.projectFolder) + "/a%20b%25.txt\r\n")
            const rootRow = findChild(view, "treeRow:drag")
            verify(!findChild(rootRow, "dragProxy").enabledForDrag)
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

        // The row shows its routine's cadence, and a spinner instead of the
        // run button while the routine runs.
        function test_routineRowShowsCadenceAndRun() {
            const path = Fixtures.write("org2/knowledge/routines/weekly.md", "x")
            const model = Fixtures.explorer("org2", false)
            const view = createTemporaryObject(explorerComponent, root, { viewModel: model })
            tryCompare(model, "isLoading", false, 5000)
            model.toggleExpanded(model.projectFolder + "/knowledge")
            model.toggleExpanded(model.projectFolder + "/knowledge/routines")
            let row = null
            tryVerify(() => (row = findChild(view, "routineRow:weekly.md")) !== null)
            verify(!findChild(row, "routineCadence").visible)
            Fixtures.setRoutineState(model, path, "Weekly", false, "#bf5af2")
            tryCompare(findChild(row, "routineCadence"), "text", "Weekly")
            compare(findChild(row, "routineCadence").textColor, Qt.color("#bf5af2"))
            compare(findChild(row, "routineCadence").fill, Qt.alpha(Qt.color("#bf5af2"), 0.15))
            verify(findChild(row, "routineCadence").visible)
            verify(findChild(row, "runRoutine").visible)
            verify(!findChild(row, "routineRunning").visible)
            Fixtures.setRoutineState(model, path, "Weekly", true)
            tryVerify(() => findChild(row, "routineRunning").visible)
            verify(!findChild(row, "runRoutine").visible)
        }
    }
}
