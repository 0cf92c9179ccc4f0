import QtQuick
import Velmo.Theme
import Velmo.Controls

// The placeholder of a detail area when nothing is selected.
Item {
    property string text

    Column {
        anchors.centerIn: parent
        spacing: 4
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "sidebar.right"; size: 22; color: Theme.textTertiary }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.parent.text
            color: Theme.textTertiary
            font.pixelSize: Theme.fontSizeCaption
        }
    }
}
