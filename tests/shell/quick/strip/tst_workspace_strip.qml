import QtQuick
import QtTest
import Velmo.Shell
import StripTest

// TestCase itself is never shown: the strip lives on a visible stage.
Item {
    id: stage
    width: 900
    height: 120

    Component {
        id: stripComponent
        WorkspaceStrip { workspaceManager: Fixture.manager }
    }

    TestCase {
        name: "WorkspaceStrip"
        when: windowShown

        function makeStrip(open) {
            Fixture.reset(open)
            const strip = createTemporaryObject(stripComponent, stage, { width: stage.width, height: 48 })
            verify(strip)
            compare(strip.pills.count, open)
            return strip
        }

        function pill(strip, row) { return strip.pills.itemAt(row) }

        function test_oneWorkspace_offersAddButNoClose() {
            const strip = makeStrip(1)
            verify(strip.addButton.visible)
            compare(strip.addButton.toolTipText, "Add Workspace (1/9)")
            mouseMove(pill(strip, 0))
            tryVerify(() => pill(strip, 0).isHovering)
            verify(!pill(strip, 0).closeButton.visible)
        }

        function test_nineWorkspaces_noAddButton() {
            const strip = makeStrip(9)
            verify(!strip.addButton.visible)
            compare(pill(strip, 8).name, "project-9")
        }

        function test_pillShowsNumberNameAndShortcut() {
            const strip = makeStrip(2)
            const second = pill(strip, 1)
            compare(second.number, 2)
            compare(second.name, "project-2")
            compare(second.toolTipText, "Ctrl+Alt+2 \u2014 project-2")
            verify(pill(strip, 0).isActive)
            verify(!second.isActive)
        }

        function test_clickSwitchesAndPersists() {
            const strip = makeStrip(3)
            mouseClick(pill(strip, 2))
            compare(Fixture.activeNumber(), 3)
            verify(pill(strip, 2).isActive)
            verify(!pill(strip, 0).isActive)
            compare(Fixture.storedActiveId(), pill(strip, 2).workspaceId)
            // The active pill switches to itself.
            mouseClick(pill(strip, 2))
            compare(Fixture.activeNumber(), 3)
        }

        function test_hoverCloseRemovesTheWorkspace() {
            const strip = makeStrip(3)
            const second = pill(strip, 1)
            verify(!second.closeButton.visible)
            mouseMove(second)
            tryVerify(() => second.closeButton.visible)
            mouseClick(second.closeButton)
            compare(strip.pills.count, 2)
            compare(pill(strip, 1).name, "project-3")
            compare(pill(strip, 1).number, 2)
            compare(strip.addButton.toolTipText, "Add Workspace (2/9)")
            compare(Fixture.activeNumber(), 1)
        }

        function test_addOpensTheChooserAndAddsTheChosenFolder() {
            const strip = makeStrip(1)
            mouseClick(strip.addButton)
            tryVerify(() => strip.folderDialog.opened)
            compare(strip.folderDialog.title, "Select Project Folder")
            strip.folderDialog.selectedFolder = Fixture.newFolderUrl("shop")
            strip.folderDialog.accept()
            compare(strip.pills.count, 2)
            compare(pill(strip, 1).name, "shop")
            verify(pill(strip, 1).isActive)
            compare(strip.addButton.toolTipText, "Add Workspace (2/9)")
        }

        function test_cancelledChooserAddsNothing() {
            const strip = makeStrip(1)
            mouseClick(strip.addButton)
            tryVerify(() => strip.folderDialog.opened)
            strip.folderDialog.reject()
            compare(strip.pills.count, 1)
        }

        function test_backgroundActivityPulsesUntilSwitched() {
            const strip = makeStrip(3)
            const second = pill(strip, 1)
            verify(!second.pulseRunning)
            Fixture.markUnread(1)
            verify(second.showsUnread)
            verify(second.pulseRunning)
            tryVerify(() => second.pulsePhase > 0.5, 2000)
            verify(!pill(strip, 2).pulseRunning)

            mouseClick(second)
            verify(second.isActive)
            verify(!second.pulseRunning)
            tryCompare(second, "pulsePhase", 0, 1000)
        }
    }
}
