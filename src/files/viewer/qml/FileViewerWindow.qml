import QtQuick
import QtQuick.Window
import Velmo.Theme
import Velmo.Controls
import Velmo.Files
import Velmo.FileViewer

// The viewer's overlay window: a dimmed backdrop over the whole screen and
// the card in the middle. A click on the backdrop, Escape or the close button
// asks the controller to hide it.
Window {
    id: window

    required property FileViewerViewModel viewModel
    signal closeRequested()

    color: "transparent"

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: window.closeRequested()
    }

    Rectangle {
        id: backdrop
        objectName: "fileViewerBackdrop"
        anchors.fill: parent
        // Without a compositor transparent pixels show black; draw the opaque background instead.
        color: Compositing.isAvailable ? Qt.rgba(0, 0, 0, 0.5) : Theme.backgroundPrimary

        // A click beside the card closes; the second click of the
        // double-click that opened the viewer does not.
        DismissArea {
            anchors.fill: parent
            onDismissed: window.closeRequested()
        }
    }

    FileViewerView {
        id: card
        anchors.centerIn: parent
        width: Math.min(1100, window.width - 2 * Theme.spacingXLarge)
        height: Math.min(800, window.height - 2 * Theme.spacingXLarge)
        viewModel: window.viewModel
        onCloseRequested: window.closeRequested()
    }
}
