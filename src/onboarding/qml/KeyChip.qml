import QtQuick
import Velmo.Controls

// One key of a shortcut as a small rounded chip.
Rectangle {
    id: chip
    property string key
    property int pixelSize: 11
    property color textColor: Qt.rgba(1, 1, 1, 0.95)
    property real hPad: 6
    property real vPad: 3

    implicitWidth: label.implicitWidth + 2 * hPad
    implicitHeight: label.implicitHeight + 2 * vPad
    radius: 4
    color: Qt.rgba(0.118, 0.133, 0.188, 1)
    border.color: Qt.rgba(1, 1, 1, 0.2)
    border.width: 1

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: chip.key
        color: chip.textColor
        font.pixelSize: chip.pixelSize
        font.weight: Font.Medium
    }
}
