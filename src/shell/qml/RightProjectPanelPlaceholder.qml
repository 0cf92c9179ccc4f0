import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// Shown while no project folder is open: what is missing and how to pick one.
Item {
    id: placeholder

    signal chooseFolderRequested()

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width
        spacing: 20

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "folder.badge.questionmark"
            color: Theme.textTertiary
            size: 48
        }

        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("No Folder Selected")
            font: Theme.headline
            color: Theme.textPrimary
        }

        ProjectPanelProminentButton {
            objectName: "selectFolderButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Select Project Folder")
            onClicked: placeholder.chooseFolderRequested()
        }
    }
}
