import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Sidebar

// "WORKSPACE" with the browser and project panel toggles.
RowLayout {
    id: header

    required property OrchestratorSidebar sidebar

    spacing: 6

    Icon {
        name: "building.columns.fill"
        size: 12
        color: header.sidebar.symbolColor(Theme.layoutStyle, Theme.warning)
    }
    SectionHeader {
        text: "WORKSPACE"
        leftPadding: 0
        topPadding: 0
    }
    Item { Layout.fillWidth: true }
    SidebarIconButton {
        objectName: "toggleBrowserButton"
        iconName: "globe"
        toolTipText: "Toggle Browser"
        onClicked: header.sidebar.toggleBrowserPanel()
    }
    SidebarIconButton {
        objectName: "toggleProjectButton"
        iconName: "sidebar.right"
        toolTipText: "Toggle Project Panel"
        onClicked: header.sidebar.toggleProjectPanel()
    }
}
