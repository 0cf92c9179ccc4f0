import QtQuick
import Velmo.Theme

// Three dots that light up in turn, left to right, while shown.
Row {
    id: root

    property int dotIndex: 0
    readonly property alias timer: timer

    spacing: 2

    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: 4
            radius: 2
            color: Theme.textSecondary
            opacity: index === root.dotIndex ? 1.0 : 0.3
        }
    }

    Timer {
        id: timer
        interval: 400
        repeat: true
        running: root.visible && root.Window.window !== null
        onTriggered: root.dotIndex = (root.dotIndex + 1) % 3
    }
}
