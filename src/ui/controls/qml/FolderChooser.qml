import QtQuick
import QtQuick.Dialogs
import QtQuick.Window
import Velmo.Theme
import Velmo.Controls

// A folder chooser. Where the platform has a native one it is shown; else Qt
// Quick's dialog opens in a window of its own, sized for the dialog, centred
// over the window that asked and in the app's dark colours, never inside the
// panel that asked for it. It starts in the home folder unless the view names one.
Item {
    id: chooser

    property string title
    property string acceptLabel
    property url currentFolder: FileDialogs.homeFolder
    property alias selectedFolder: dialog.selectedFolder
    readonly property alias opened: dialog.visible
    readonly property Window fallbackWindow: host

    signal accepted()
    signal rejected()

    function open() {
        dialog.currentFolder = chooser.currentFolder
        if (!FileDialogs.native)
            host.show()
        dialog.open()
        if (!FileDialogs.native) {
            FileDialogs.fitWindowToDialog(host, chooser.Window.window)
            host.raise()
            host.requestActivate()
        }
    }

    function accept() { dialog.accept() }
    function reject() { dialog.reject() }

    // Takes no room in the layout that declares it.
    visible: false

    Window {
        id: host
        objectName: "folderChooserWindow"
        title: chooser.title
        // Above the app's panels, which stay on top of other windows.
        flags: Qt.Dialog | Qt.WindowStaysOnTopHint
        modality: Qt.WindowModal
        color: Theme.backgroundPrimary
        // Its controls take the theme's colours from the app's control palette, as every window's do.
        onWidthChanged: FileDialogs.fillWindowWithDialog(host)
        onHeightChanged: FileDialogs.fillWindowWithDialog(host)
        // Closed from its title bar: the choice is cancelled.
        onClosing: dialog.reject()
    }

    FolderDialog {
        id: dialog
        title: chooser.title
        acceptLabel: chooser.acceptLabel
        parentWindow: FileDialogs.native ? chooser.Window.window : host
        onAccepted: {
            host.hide()
            chooser.accepted()
        }
        onRejected: {
            host.hide()
            chooser.rejected()
        }
    }
}
