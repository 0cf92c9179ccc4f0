import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The Relations tab: filter bar and list on the left, the relation on the right.
RowLayout {
    id: view

    required property MemoryRelationsTab tab
    required property MemoryInspectorViewModel viewModel

    spacing: 0

    ColumnLayout {
        Layout.preferredWidth: 360
        Layout.minimumWidth: 360
        Layout.maximumWidth: 360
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
                Layout.fillWidth: true
                placeholder: "Search type, source, or target id"
                text: view.viewModel.relationSearch
                onEdited: t => view.viewModel.relationSearch = t
            }
            TypeMenu {
                filter: view.viewModel.relationTypeFilter
                types: view.tab.types
                onChosen: name => view.viewModel.relationTypeFilter = name
            }
            DeletedSwitch {
                label: qsTr("Deleted")
                checked: view.viewModel.includeDeletedRelations
                onToggled: on => view.viewModel.includeDeletedRelations = on
            }
        }
        Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

        ListView {
            objectName: "relationList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: view.tab.relations
            delegate: MouseArea {
                id: row
                required property string key
                required property string typeName
                required property bool deleted
                required property string weightText
                required property string sourceType
                required property color sourceColor
                required property bool sourceFound
                required property string targetType
                required property color targetColor
                required property bool targetFound
                width: ListView.view.width
                implicitHeight: lines.implicitHeight + 12
                cursorShape: Qt.PointingHandCursor
                onClicked: view.viewModel.selectedRelationId = key

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    radius: 6
                    color: row.key === view.viewModel.selectedRelationId ? Theme.selectionBackground : "transparent"
                }
                Column {
                    id: lines
                    x: Theme.spacingMD
                    y: 6
                    width: parent.width - 2 * Theme.spacingMD
                    spacing: 3
                    opacity: row.deleted ? 0.55 : 1
                    RowLayout {
                        width: parent.width
                        spacing: 6
                        PlainLabel { text: row.typeName; color: Theme.accent; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
                        Badge {
                            visible: row.deleted
                            text: qsTr("deleted")
                            textColor: Theme.danger
                            font.pixelSize: 9
                            horizontalPadding: 4
                            verticalPadding: 1
                            fill: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.18)
                        }
                        Item { Layout.fillWidth: true }
                        PlainLabel { visible: row.weightText.length > 0; text: row.weightText; font.pixelSize: Theme.fontSizeSmall; color: Theme.textTertiary }
                    }
                    Row {
                        spacing: 6
                        EndpointChip { found: row.sourceFound; typeName: row.sourceType; typeColor: row.sourceColor }
                        Icon { name: "arrow.right"; size: 10; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
                        EndpointChip { found: row.targetFound; typeName: row.targetType; typeColor: row.targetColor }
                    }
                }
            }
        }
    }

    Divider { orientation: Qt.Vertical; Layout.fillHeight: true; color: Theme.subtleBorder }

    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: view.tab.detail.found ? detail : hint
        Component { id: hint; EmptyDetailHint { text: qsTr("Select a relation to inspect") } }
        Component {
            id: detail
            ScrollView {
                id: scroll
                clip: true
                contentWidth: availableWidth
                Column {
                    x: 16
                    y: 16
                    width: scroll.availableWidth - 32
                    spacing: 16
                    Column {
                        width: parent.width
                        spacing: 4
                        PlainLabel { text: view.tab.detail.typeName; color: Theme.accent; font.pixelSize: Theme.fontSizeTitle; font.bold: true }
                        SelectableText { width: parent.width; text: view.tab.detail.relationId; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        SectionTitle { text: "Endpoints" }
                        KeyValueRows { width: parent.width; model: view.tab.detail.endpoints }
                    }
                    Column {
                        visible: view.tab.detail.attributes.count > 0
                        width: parent.width
                        spacing: 6
                        SectionTitle { text: "Attributes" }
                        KeyValueRows { width: parent.width; model: view.tab.detail.attributes }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        SectionTitle { text: "Provenance" }
                        KeyValueRows { width: parent.width; model: view.tab.detail.provenance }
                    }
                }
            }
        }
    }
}
