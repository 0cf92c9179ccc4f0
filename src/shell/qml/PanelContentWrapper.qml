import QtQuick
import Velmo.Theme
import Velmo.Controls

// The frame of every floating panel in the current layout style: the panel
// background under the style's tint, rounded, with a hairline border. Without
// a compositing manager the window cannot be see-through, so the panel draws
// its opaque background instead (the tint blended onto it, square corners).
Item {
    id: wrapper

    property real cornerRadius: 20
    property bool movable: true
    default property alias content: body.data

    signal moveRequested()

    readonly property bool translucent: Compositing.isAvailable

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: wrapper.translucent ? wrapper.cornerRadius : 0
        color: Compositing.surfaceColor(Theme.panelTint, Theme.panelBackground)
        border.width: 1
        border.color: Theme.panelBorder
        clip: true

        // Dragging the background moves the panel; views on top take their own presses.
        MouseArea {
            anchors.fill: parent
            enabled: wrapper.movable
            acceptedButtons: Qt.LeftButton
            onPressed: wrapper.moveRequested()
        }

        Item {
            id: body
            anchors.fill: parent
            anchors.margins: 1
        }
    }
}
