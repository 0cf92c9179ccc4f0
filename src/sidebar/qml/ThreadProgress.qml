import QtQuick
import Velmo.Theme

// A thin bar of a routine's progress, 0..1.
Rectangle {
    id: bar

    property real fraction: 0
    property color tint: Theme.info

    implicitHeight: 2
    radius: 1
    color: Qt.rgba(1, 1, 1, 0.1)

    Rectangle {
        width: parent.width * Math.min(1, Math.max(0, bar.fraction))
        height: parent.height
        radius: parent.radius
        color: bar.tint
    }
}
