import QtQuick
import Velmo.Theme
import Velmo.Controls

// One tag of a template on a capsule of the accent at 15% opacity.
Rectangle {
    property alias text: label.text
    property color accent: Theme.styleAccent
    property real horizontalPadding: 6
    property real verticalPadding: 2

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.15)

    PlainLabel {
        id: label
        anchors.centerIn: parent
        font: Theme.caption2
        color: parent.accent
        maximumLineCount: 1
    }
}
