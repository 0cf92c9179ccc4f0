import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One department of the agent browser: chevron, icon, name and agent count. A
// click opens or closes it; its menu shows the department in the project.
Item {
    id: rowView

    required property var row
    signal toggled()
    signal selected()

    implicitHeight: content.implicitHeight + 12

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                menu.popup()
            else
                rowView.toggled()
        }
    }

    PopupOnDemand {
        id: menu
        sourceComponent: Component {
            Menu {
                parent: rowView
                objectName: "departmentMenu"
                MenuItem {
                    objectName: "showInProject"
                    text: "Show in Project"
                    icon.source: Theme.iconSource("folder", Theme.textPrimary)
                    onTriggered: rowView.selected()
                }
            }
        }
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        Item {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            Icon {
                anchors.centerIn: parent
                name: rowView.row.expanded ? "chevron.down" : "chevron.right"
                color: "#73FFFFFF"
                size: 9
            }
        }
        Icon {
            name: rowView.row.icon
            color: "#B3FFFFFF"
            size: 12
        }
        PlainLabel {
            Layout.fillWidth: true
            text: rowView.row.title
            color: "#F2FFFFFF"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Theme.subheadline.pixelSize
            font.weight: Font.Medium
        }
        Rectangle {
            implicitWidth: countText.implicitWidth + 12
            implicitHeight: countText.implicitHeight + 4
            radius: height / 2
            color: "#1AFFFFFF"
            PlainLabel {
                id: countText
                objectName: "agentCount"
                anchors.centerIn: parent
                text: rowView.row.count
                color: "#73FFFFFF"
                font: Theme.caption2
            }
        }
    }
}
