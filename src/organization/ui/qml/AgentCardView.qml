import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One agent of the agent browser: status dot, name and a spinner while it
// works; highlighted when it is the chat's agent. A click chooses it.
Rectangle {
    id: card

    required property var row
    signal selected()

    implicitHeight: content.implicitHeight + 10
    radius: 6
    color: row.active ? "#26FFFFFF" : "transparent"
    border.width: 1
    border.color: row.active ? Qt.alpha(Theme.accent, 0.5) : "transparent"

    MouseArea {
        anchors.fill: parent
        onClicked: card.selected()
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        Rectangle {
            objectName: "statusDot"
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: card.row.iconColor
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.row.title
            color: card.row.titleColor
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.subheadline
        }
        Item {
            visible: card.row.running
            implicitWidth: 16
            implicitHeight: 16
            Spinner {
                objectName: "busyIndicator"
                anchors.centerIn: parent
                size: 8
            }
        }
    }
}
