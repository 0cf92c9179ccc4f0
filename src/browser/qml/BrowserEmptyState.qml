import QtQuick
import Velmo.Theme
import Velmo.Controls

// What the page area shows without a page.
Rectangle {
    color: Qt.rgba(0.078, 0.086, 0.118, 1)

    Column {
        anchors.centerIn: parent
        spacing: 16
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "globe"
            size: 48
            color: Theme.textSecondary
            opacity: 0.5
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No page loaded"
            font: Theme.headline
            color: Theme.textSecondary
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "MCP tools will open pages here automatically,\nor enter a URL above."
            horizontalAlignment: Text.AlignHCenter
            font: Theme.caption
            color: Theme.textSecondary
            opacity: 0.7
        }
    }
}
