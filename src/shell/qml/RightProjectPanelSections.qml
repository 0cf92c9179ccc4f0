import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Files

// The folder's sections from the top: ORGANIZATION (only when the folder has
// its own organization, at most 300 high) and PROJECT (filling the rest). A
// closed section keeps its header; the space below stays empty.
Item {
    id: sections

    required property var panelModel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProjectPanelSectionHeader {
            objectName: "organizationSectionHeader"
            Layout.fillWidth: true
            visible: sections.panelModel.showsOrganizationSection
            symbol: "building.2"
            title: "ORGANIZATION"
            expanded: sections.panelModel.organizationExpanded
            onClicked: sections.panelModel.toggleOrganizationSection()
        }

        // The organization overview replaces this line.
        Item {
            id: organizationContent
            objectName: "organizationSectionContent"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(300, organizationEmpty.implicitHeight + 16)
            Layout.maximumHeight: 300
            visible: sections.panelModel.showsOrganizationSection && sections.panelModel.organizationExpanded

            PlainLabel {
                id: organizationEmpty
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                text: qsTr("The organization overview is not available yet.")
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.textTertiary
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            visible: sections.panelModel.showsOrganizationSection
            color: Theme.subtleBorder
        }

        ProjectPanelSectionHeader {
            objectName: "projectSectionHeader"
            Layout.fillWidth: true
            symbol: "folder"
            title: "PROJECT"
            expanded: sections.panelModel.projectExpanded
            onClicked: sections.panelModel.toggleProjectSection()
        }

        ProjectExplorerView {
            objectName: "projectSectionContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sections.panelModel.projectExpanded
            viewModel: sections.panelModel.explorer
        }

        // Keeps the headers at the top while PROJECT is closed.
        Item {
            Layout.fillHeight: true
            visible: !sections.panelModel.projectExpanded
        }
    }
}
