import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The Entities tab: filter bar and list on the left, the entity on the right.
RowLayout {
    id: view

    required property MemoryEntitiesTab tab
    required property MemoryInspectorViewModel viewModel
    signal openInGraph(string id)

    spacing: 0

    ColumnLayout {
        Layout.preferredWidth: 320
        Layout.minimumWidth: 320
        Layout.maximumWidth: 320
        Layout.fillHeight: true
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMD
            Layout.rightMargin: Theme.spacingMD
            Layout.topMargin: Theme.spacingSM
            Layout.bottomMargin: Theme.spacingXS
            spacing: Theme.spacingSM

            MemorySearchField {
                objectName: "entitySearch"
                Layout.fillWidth: true
                placeholder: "Search id, type, or label"
                text: view.viewModel.entitySearch
                onEdited: t => view.viewModel.entitySearch = t
            }
            TypeMenu {
                objectName: "entityTypeMenu"
                filter: view.viewModel.entityTypeFilter
                types: view.tab.types
                onChosen: name => view.viewModel.entityTypeFilter = name
            }
            DeletedSwitch {
                objectName: "entityDeletedSwitch"
                label: qsTr("Deleted")
                checked: view.viewModel.includeDeletedEntities
                onToggled: on => view.viewModel.includeDeletedEntities = on
            }
        }
        Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

        ListView {
            id: list
            objectName: "entityList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: view.tab.entities
            delegate: EntityRow {
                width: ListView.view.width
                selected: key === view.viewModel.selectedEntityId
                onClicked: view.viewModel.selectedEntityId = key
            }
        }
    }

    Divider { orientation: Qt.Vertical; Layout.fillHeight: true; color: Theme.subtleBorder }

    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: view.tab.detail.found ? detail : hint
        Component {
            id: detail
            EntityDetailView {
                detail: view.tab.detail
                onOpenInGraph: view.openInGraph(view.tab.detail.entityId)
            }
        }
        Component { id: hint; EmptyDetailHint { text: qsTr("Select an entity to inspect") } }
    }
}
