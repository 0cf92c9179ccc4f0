import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The memory inspector: toolbar, tab bar, divider and the shown tab, or the
// notice while the app has no memory service. Read-only.
Item {
    id: view

    required property MemoryInspectorPanel panel
    readonly property MemoryInspectorViewModel viewModel: panel.viewModel

    implicitWidth: 980
    implicitHeight: 640

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(Theme.panelBackground.r, Theme.panelBackground.g, Theme.panelBackground.b,
                       Theme.panelBackground.a * view.backgroundFactor)
    }

    // How much of the style's panel fill shows behind the inspector.
    readonly property real backgroundFactor: [0.5, 0.15, 0.4, 0.45, 0.3, 0.05][Theme.layoutStyle] ?? 0.5

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MemoryInspectorToolbar {
            Layout.fillWidth: true
            onCloseClicked: view.panel.close()
            onRefreshClicked: view.viewModel.refresh()
        }

        MemoryInspectorTabBar {
            objectName: "tabBar"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMD
            Layout.rightMargin: Theme.spacingMD
            Layout.bottomMargin: Theme.spacingXS
            selected: view.viewModel.selectedTab
            onTabClicked: tab => view.viewModel.selectedTab = tab
        }

        Divider {
            Layout.fillWidth: true
            color: Theme.subtleBorder
        }

        Loader {
            id: content
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: !view.panel.hasService ? unavailable
                : [entities, relations, transactions, ontology][view.viewModel.selectedTab]
        }
    }

    Component { id: unavailable; MemoryUnavailableView {} }
    Component {
        id: entities
        EntitiesTabView {
            tab: view.panel.entitiesTab
            viewModel: view.viewModel
            onOpenInGraph: id => view.panel.openInGraph(id)
        }
    }
    Component { id: relations; RelationsTabView { tab: view.panel.relationsTab; viewModel: view.viewModel } }
    Component { id: transactions; TransactionsTabView { tab: view.panel.transactionsTab; viewModel: view.viewModel } }
    Component { id: ontology; OntologyTabView { tab: view.panel.ontologyTab } }
}
