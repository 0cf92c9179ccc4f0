import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Shell

// The whole content of the project panel: the header and the content area in
// one of its forms (no folder: the placeholder; a folder: the sections, the
// bootstrap card while it has no organization and the template selector over
// everything while it is open).
Item {
    id: panel
    objectName: "rightProjectPanel"

    // The app environment as the panel window hands it to its views.
    property alias environment: panelModel.environment
    readonly property alias panelModel: panelModel

    ProjectPanelModel {
        id: panelModel
    }

    Rectangle {
        objectName: "projectPanelBackground"
        anchors.fill: parent
        radius: 16
        color: Theme.panelBackground
        opacity: panelModel.backgroundOpacity(Theme.layoutStyle)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RightProjectPanelHeader {
            Layout.fillWidth: true
            panelModel: panelModel
            onChooseFolderRequested: folderDialog.open()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.subtleBorder
        }

        Item {
            id: content
            objectName: "projectPanelContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            RightProjectPanelPlaceholder {
                anchors.fill: parent
                visible: panelModel.showsPlaceholder
                onChooseFolderRequested: folderDialog.open()
            }

            // Made once a folder is open: without one the sections are never shown.
            ContentOnDemand {
                anchors.fill: parent
                shown: panelModel.showsSections
                sourceComponent: Component {
                    RightProjectPanelSections {
                        panelModel: panel.panelModel
                    }
                }
            }

            RightProjectPanelBootstrapCard {
                id: bootstrapCard
                objectName: "bootstrapCard"
                anchors.left: parent.left
                anchors.right: parent.right
                panelModel: panelModel
                // Slides in from the bottom edge and back out.
                y: panelModel.showsBootstrapCard ? content.height - height : content.height
                visible: panelModel.showsBootstrapCard || slide.running
                Behavior on y {
                    NumberAnimation {
                        id: slide
                        duration: 250
                        easing.type: Easing.OutCubic
                    }
                }
            }

            TemplateSelectorOverlay {
                anchors.fill: parent
                panelModel: panelModel
            }
        }
    }

    FolderChooser {
        id: folderDialog
        objectName: "projectFolderDialog"
        title: qsTr("Select Project Folder")
        acceptLabel: qsTr("Open")
        onAccepted: panelModel.chooseFolder(selectedFolder)
    }
}
