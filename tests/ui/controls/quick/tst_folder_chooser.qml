import QtQuick
import QtQuick.Controls
import QtTest
import Velmo.Controls
import Velmo.Theme

// The folder chooser where the platform has no native dialog (as offscreen):
// Qt Quick's dialog opens in a window of its own, not inside the 320-pixel
// panel that asked for it, sized for the dialog, centred over the window that
// asked and starting at home.
Item {
    id: stage
    width: 320
    height: 500

    TestCase {
        name: "FolderChooser"
        when: windowShown

        Component { id: chooserComponent; FolderChooser { title: "Select Project Folder"; acceptLabel: "Open" } }
        SignalSpy { id: acceptedSpy; signalName: "accepted" }
        SignalSpy { id: rejectedSpy; signalName: "rejected" }

        // Where the test's own window was before a test moved it.
        property var askingWasAt: null
        function cleanup() {
            if (!askingWasAt)
                return
            stage.Window.window.x = askingWasAt.x
            stage.Window.window.y = askingWasAt.y
            askingWasAt = null
        }

        function openChooser(properties) {
            const chooser = createTemporaryObject(chooserComponent, stage, properties || {})
            acceptedSpy.clear()
            rejectedSpy.clear()
            acceptedSpy.target = chooser
            rejectedSpy.target = chooser
            chooser.open()
            tryVerify(() => chooser.opened)
            return chooser
        }

        // The dialog's visible item in the window's overlay.
        function dialogItem(window) {
            const items = window.Overlay.overlay.children
            for (let i = 0; i < items.length; ++i) {
                if (items[i].visible && findChild(items[i], "folderDialogListView"))
                    return items[i]
            }
            return null
        }

        function findItem(item, matches) {
            if (matches(item))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findItem(item.children[i], matches)
                if (found)
                    return found
            }
            return null
        }

        function test_opensInAWindowOfItsOwnSizedForTheDialog() {
            verify(!FileDialogs.native)
            const chooser = openChooser()
            const window = chooser.fallbackWindow
            tryVerify(() => window.visible)
            verify(window !== stage.Window.window)
            compare(window.title, "Select Project Folder")
            verify(!dialogItem(stage.Window.window), "nothing opens inside the panel")
            const dialog = dialogItem(window)
            verify(dialog)
            verify(window.width > stage.width)
            verify(window.width >= dialog.implicitWidth && window.height >= dialog.implicitHeight)
            verify(window.width <= window.screen.desktopAvailableWidth)
            compare(dialog.width, window.width)
            compare(dialog.height, window.height)
            // In the app's dark colours, not the light default.
            compare(window.palette.window.toString(), Theme.elevatedBackground.toString())
            verify(Qt.colorEqual(window.color, Theme.backgroundPrimary))
            // The folder path is not drawn on Qt's fixed white.
            const crumbs = findItem(dialog, item => item.upButton !== undefined && item.background !== undefined)
            verify(crumbs)
            verify(Qt.colorEqual(crumbs.background.color, Theme.backgroundSecondary))
        }

        function test_startsAtHomeUnlessTheViewNamesAFolder() {
            const home = FileDialogs.homeFolder
            verify(home.toString().startsWith("file:///"))
            let chooser = openChooser()
            let list = findChild(chooser.fallbackWindow.Overlay.overlay, "folderDialogListView")
            tryVerify(() => list.model.folder.toString() === home.toString())
            chooser.reject()

            chooser = openChooser({ currentFolder: "file:///tmp" })
            list = findChild(chooser.fallbackWindow.Overlay.overlay, "folderDialogListView")
            tryVerify(() => list.model.folder.toString() === "file:///tmp")
        }

        // Centred over the window that asked, as far as the screen lets it:
        // never partly off the screen, wherever that window lies.
        function test_opensCentredOverTheWindowThatAsked_data() {
            return [
                { tag: "room all around", x: 240, y: 50 },
                { tag: "near the screen's far corner", x: 470, y: 90 },
            ]
        }
        function test_opensCentredOverTheWindowThatAsked(data) {
            const asking = stage.Window.window
            askingWasAt = Qt.point(asking.x, asking.y)
            asking.x = data.x
            asking.y = data.y
            tryVerify(() => asking.x === data.x && asking.y === data.y)
            const window = openChooser().fallbackWindow
            const screenWidth = window.screen.desktopAvailableWidth
            const screenHeight = window.screen.desktopAvailableHeight
            const centred = (start, length, size, room) => Math.max(0, Math.min(start + (length - size) / 2, room - size))
            tryVerify(() => Math.abs(window.x - centred(asking.x, asking.width, window.width, screenWidth)) <= 1
                      && Math.abs(window.y - centred(asking.y, asking.height, window.height, screenHeight)) <= 1,
                      5000, "at " + window.x + "," + window.y)
            verify(window.x >= 0 && window.x + window.width <= screenWidth)
            verify(window.y >= 0 && window.y + window.height <= screenHeight)
        }

        // Each folder's time of change as the app writes times, without seconds.
        function test_listsTimesWithoutSeconds() {
            // This test's folder holds "quick", a folder of its own.
            const chooser = openChooser({ currentFolder: Qt.resolvedUrl("..") })
            const overlay = chooser.fallbackWindow.Overlay.overlay
            let row = null
            // The list fills as the folder is read: the rows of the folder it
            // showed before can come first.
            tryVerify(() => (row = findChild(overlay, "folderDialogDelegate0")) !== null && row.fileName === "quick",
                      5000, row ? row.fileName : "no row")
            const time = findItem(row.contentItem, item => item.text !== undefined && item.text !== row.fileName)
            verify(time)
            tryCompare(time, "text", FileDialogs.changeTimeText(row.fileModified))
            verify(!/\d:\d\d:\d\d/.test(time.text), time.text)
        }

        function test_choosingOrClosingHidesTheWindow() {
            let chooser = openChooser()
            chooser.selectedFolder = FileDialogs.homeFolder
            chooser.accept()
            compare(acceptedSpy.count, 1)
            compare(chooser.selectedFolder, FileDialogs.homeFolder)
            verify(!chooser.fallbackWindow.visible)

            chooser = openChooser()
            chooser.fallbackWindow.close()
            compare(rejectedSpy.count, 1)
            verify(!chooser.opened)
            verify(!chooser.fallbackWindow.visible)
        }
    }
}
