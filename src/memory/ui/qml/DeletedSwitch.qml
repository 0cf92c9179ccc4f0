import QtQuick
import Velmo.Theme
import Velmo.Controls

// A mini switch with a caption label, tinted when on.
MouseArea {
    id: toggle

    property bool checked
    property string label
    property color tint: Theme.accent
    signal toggled(bool on)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    cursorShape: Qt.PointingHandCursor
    onClicked: toggled(!checked)

    Row {
        id: row
        spacing: 4
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 14
            radius: 7
            color: toggle.checked ? toggle.tint : Theme.fillStrong
            Rectangle {
                width: 10
                height: 10
                radius: 5
                y: 2
                x: toggle.checked ? parent.width - width - 2 : 2
                color: "white"
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: toggle.label
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSizeCaption
        }
    }
}
