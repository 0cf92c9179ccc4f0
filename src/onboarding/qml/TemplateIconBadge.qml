import QtQuick
import Velmo.Theme

// A template's symbol centred on a circle of its accent at 15% opacity.
Rectangle {
    property string symbol
    property color accent: Theme.styleAccent
    property real symbolSize: 16

    radius: width / 2
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.15)

    Icon {
        anchors.centerIn: parent
        name: parent.symbol
        color: parent.accent
        size: parent.symbolSize
    }
}
