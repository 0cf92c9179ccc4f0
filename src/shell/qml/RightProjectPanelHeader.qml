import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// The panel's title row: the folder symbol in the style's colour, the title,
// the change-folder button while a folder is open and the hide button.
Item {
    id: header

    required property var panelModel
    signal chooseFolderRequested()

    implicitHeight: row.implicitHeight + 24 + 16

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 24
        anchors.bottomMargin: 16
        spacing: 8

        Icon {
            objectName: "projectFolderIcon"
            name: "folder.fill"
            color: Theme.projectFolderColor
            size: 14
        }

        PlainLabel {
            text: qsTr("PROJECT EXPLORER")
            font.pixelSize: Theme.caption2.pixelSize
            font.bold: true
            color: Theme.textTertiary
        }

        Item {
            Layout.fillWidth: true
        }

        IconButton {
            objectName: "changeFolderButton"
            visible: header.panelModel.hasProjectFolder
            iconName: "folder.badge.plus"
            iconSize: 13
            frameSize: 20
            iconColor: Theme.textSecondary
            toolTipText: qsTr("Change Project Directory")
            onClicked: header.chooseFolderRequested()
        }

        IconButton {
            objectName: "hidePanelButton"
            iconName: "sidebar.right"
            iconSize: 12
            frameSize: 24
            radius: 6
            iconColor: Theme.textSecondary
            fill: Qt.rgba(Theme.fill.r, Theme.fill.g, Theme.fill.b, Theme.fill.a * 0.5)
            toolTipText: qsTr("Hide Project Panel")
            onClicked: header.panelModel.hidePanel()
        }
    }
}
