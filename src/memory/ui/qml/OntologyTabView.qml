import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The Ontology tab: layer chips and the layer's type names on the left, the
// chosen type on the right.
RowLayout {
    id: view

    required property MemoryOntologyTab tab

    spacing: 0

    ColumnLayout {
        Layout.preferredWidth: 280
        Layout.minimumWidth: 280
        Layout.maximumWidth: 280
        Layout.fillHeight: true
        spacing: 0

        Row {
            Layout.leftMargin: Theme.spacingMD
            Layout.rightMargin: Theme.spacingMD
            Layout.topMargin: Theme.spacingSM
            Layout.bottomMargin: Theme.spacingXS
            spacing: 4
            Repeater {
                model: view.tab.layers
                PlainButton {
                    required property string key
                    required property string label
                    required property bool selected
                    objectName: "layer:" + key
                    text: label
                    font.pixelSize: Theme.fontSizeCaption
                    font.weight: selected ? Font.DemiBold : Font.Normal
                    textColor: selected ? Theme.textPrimary : Theme.textSecondary
                    leftPadding: 8; rightPadding: 8; topPadding: 4; bottomPadding: 4
                    radius: 8
                    fill: selected ? Theme.cardBackground : "transparent"
                    onClicked: view.tab.selectLayer(key)
                }
            }
        }
        Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

        ListView {
            objectName: "typeList"
            visible: view.tab.hasOntology
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: view.tab.types
            section.property: "isRelation"
            section.delegate: PlainLabel {
                required property string section
                x: Theme.spacingMD
                topPadding: 8
                bottomPadding: 4
                text: section === "true" ? view.tab.relationTypesTitle : view.tab.entityTypesTitle
                color: Theme.textTertiary
                font.pixelSize: Theme.fontSizeCaption
                font.weight: Font.DemiBold
            }
            header: PlainLabel {
                visible: view.tab.types.count === 0
                height: visible ? implicitHeight : 0
                x: Theme.spacingMD
                topPadding: 8
                text: view.tab.entityTypesTitle + "\n" + view.tab.relationTypesTitle
                color: Theme.textTertiary
                font.pixelSize: Theme.fontSizeCaption
            }
            delegate: MouseArea {
                id: row
                required property string key
                required property bool isRelation
                required property string name
                required property color typeColor
                width: ListView.view.width
                implicitHeight: 26
                cursorShape: Qt.PointingHandCursor
                onClicked: view.tab.selectType(isRelation, name)
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    radius: 6
                    color: row.key === view.tab.selectedTypeKey ? Theme.selectionBackground : "transparent"
                }
                Row {
                    x: Theme.spacingMD
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.isRelation ? "arrow.left.arrow.right" : "circle.grid.cross"
                        size: 11
                        color: row.isRelation ? Theme.accent : row.typeColor
                    }
                    PlainLabel { text: row.name; font.pixelSize: Theme.fontSizeCallout }
                }
            }
        }
        PlainLabel {
            objectName: "loadError"
            visible: !view.tab.hasOntology && view.tab.loadError.length > 0
            Layout.fillWidth: true
            Layout.margins: Theme.spacingSM
            wrapMode: Text.Wrap
            text: view.tab.loadError
            color: Theme.error
            font.pixelSize: Theme.fontSizeCaption
        }
        Item { visible: !view.tab.hasOntology; Layout.fillHeight: true }
    }

    Divider { orientation: Qt.Vertical; Layout.fillHeight: true; color: Theme.subtleBorder }

    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: view.tab.detail.selected ? detail : hint
        Component { id: hint; EmptyDetailHint { text: qsTr("Select a type to inspect") } }
        Component { id: detail; OntologyTypeDetailView { detail: view.tab.detail } }
    }
}
