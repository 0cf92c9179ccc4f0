import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Organization
import Velmo.Files

// The folder's sections from the top: ORGANIZATION (only when the folder has
// its own organization, at most 300 high) and PROJECT (filling the rest). A
// closed section keeps its header; the space below stays empty.
Item {
    id: sections

    required property var panelModel

    // One overview model for the panel's lifetime, over the panel's environment.
    OrganizationOverviewViewModel {
        id: overviewModel
        objectName: "organizationOverviewModel"
        environment: sections.panelModel.environment
    }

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

        // The organization tree of the folder's own organization, as tall as its
        // rows up to 300; longer trees scroll inside.
        OrganizationOverviewView {
            id: organizationContent
            objectName: "organizationSectionContent"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(300, implicitHeight + 8)
            Layout.maximumHeight: 300
            visible: sections.panelModel.showsOrganizationSection && sections.panelModel.organizationExpanded
            model: overviewModel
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
