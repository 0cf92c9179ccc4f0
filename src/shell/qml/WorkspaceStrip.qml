import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Shell

// The open workspaces as a row of pills, scrolling sideways when they do not
// fit, and the button that opens another project folder while fewer than nine
// are open. The folder chooser belongs to the window the strip is shown in.
Item {
    id: strip

    property alias workspaceManager: stripModel.workspaceManager
    readonly property alias model: stripModel
    readonly property alias addButton: addButton
    readonly property alias folderDialog: folderDialog
    readonly property alias chooseAgainDialog: chooseAgainDialog
    readonly property alias pills: pills

    implicitWidth: pillRow.width + 32
    implicitHeight: pillRow.height + 16

    WorkspaceStripModel { id: stripModel }

    Flickable {
        anchors.fill: parent
        contentWidth: pillRow.width + 32
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: pillRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Repeater {
                id: pills
                model: stripModel

                WorkspacePill {
                    required property int index
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: stripModel.switchTo(index)
                    onCloseRequested: stripModel.close(index)
                    onChooseFolderRequested: {
                        chooseAgainDialog.row = index
                        chooseAgainDialog.open()
                    }
                }
            }

            IconButton {
                id: addButton
                anchors.verticalCenter: parent.verticalCenter
                visible: stripModel.canAdd
                iconName: "plus"
                iconSize: 10
                frameSize: 28
                iconColor: Theme.textTertiary
                fill: Qt.rgba(Theme.fill.r, Theme.fill.g, Theme.fill.b, Theme.fill.a * 0.5)
                radius: 8
                toolTipText: stripModel.addToolTip
                onClicked: folderDialog.open()
            }
        }
    }

    FolderChooser {
        id: folderDialog
        title: "Select Project Folder"
        acceptLabel: "Open"
        onAccepted: stripModel.addFolder(selectedFolder)
    }

    // The folder of a workspace whose folder is gone, chosen again.
    FolderChooser {
        id: chooseAgainDialog
        property int row: -1
        title: "Choose the Workspace's Folder Again"
        acceptLabel: "Choose"
        onAccepted: stripModel.chooseFolder(row, selectedFolder)
    }
}
