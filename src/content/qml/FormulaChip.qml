import QtQuick
import Velmo.Theme
import Velmo.Controls

// A capsule with a label and then its value.
Rectangle {
    property string label
    property string value
    property color background: Theme.cardBackground

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: background

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        PlainLabel { text: parent.parent.label; font: Theme.caption2; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
        PlainLabel { text: parent.parent.value; font.pixelSize: Theme.caption.pixelSize; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
    }
}
