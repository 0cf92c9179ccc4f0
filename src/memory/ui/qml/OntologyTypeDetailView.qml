import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// One entity or relation type of the shown layer, or the not-found message.
ScrollView {
    id: view

    required property MemoryOntologyTypeDetail detail

    clip: true
    contentWidth: availableWidth

    Column {
        x: 16
        y: 16
        width: view.availableWidth - 32
        spacing: 16

        Row {
            objectName: "notFound"
            visible: !view.detail.found
            PlainLabel { text: view.detail.notFoundLead; color: Theme.textTertiary; font.pixelSize: Theme.fontSizeCaption }
            PlainLabel { text: view.detail.name; color: Theme.textTertiary; font.family: "monospace"; font.pixelSize: Theme.fontSizeCaption }
            PlainLabel { text: qsTr(" not found in this layer."); color: Theme.textTertiary; font.pixelSize: Theme.fontSizeCaption }
        }

        Column {
            visible: view.detail.found
            spacing: 4
            Row {
                spacing: 6
                Rectangle { visible: !view.detail.isRelation; width: 10; height: 10; radius: 5; color: view.detail.typeColor; anchors.verticalCenter: parent.verticalCenter }
                PlainLabel {
                    text: view.detail.name
                    color: view.detail.isRelation ? Theme.accent : Theme.textPrimary
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                }
            }
            PlainLabel { visible: !view.detail.isRelation; text: view.detail.label; color: Theme.textSecondary; font.pixelSize: Theme.fontSizeCallout }
        }

        Column {
            visible: view.detail.found
            width: parent.width
            spacing: 6
            SectionTitle { text: "Schema" }
            KeyValueRows { width: parent.width; model: view.detail.schema }
        }

        Column {
            visible: view.detail.found && !view.detail.isRelation
            width: parent.width
            spacing: 6
            SectionTitle { text: view.detail.attributesTitle }
            PlainLabel { visible: view.detail.attributes.count === 0; text: qsTr("None defined"); color: Theme.textTertiary; font.pixelSize: Theme.fontSizeCaption }
            Repeater {
                model: view.detail.attributes
                Column {
                    required property string name
                    required property string shapeText
                    required property bool required
                    required property bool unique
                    required property string description
                    spacing: 2
                    topPadding: 2
                    bottomPadding: 2
                    Row {
                        spacing: 6
                        PlainLabel { text: name; font.pixelSize: Theme.fontSizeCallout; font.weight: Font.DemiBold }
                        PlainLabel { text: shapeText; color: Theme.textSecondary; font.pixelSize: Theme.fontSizeCaption }
                        Badge { visible: required; text: qsTr("required"); textColor: Theme.warning; horizontalPadding: 4; verticalPadding: 1; fill: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.18) }
                        Badge { visible: unique; text: qsTr("unique"); textColor: Theme.info; horizontalPadding: 4; verticalPadding: 1; fill: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.18) }
                    }
                    PlainLabel { visible: description.length > 0; text: description; color: Theme.textTertiary; font.pixelSize: Theme.fontSizeCaption }
                }
            }
        }

        ChipSection { width: parent.width; title: "Outgoing relations allowed"; names: view.detail.outgoingRelations }
        ChipSection { width: parent.width; title: "Incoming relations allowed"; names: view.detail.incomingRelations }

        Column {
            visible: view.detail.found && view.detail.isRelation && view.detail.pairs.count > 0
            width: parent.width
            spacing: 4
            SectionTitle { text: "Valid pairs" }
            Repeater {
                model: view.detail.pairs
                Row {
                    required property string sourceType
                    required property color sourceColor
                    required property string targetType
                    required property color targetColor
                    spacing: 6
                    Rectangle { width: 6; height: 6; radius: 3; color: sourceColor; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel { text: sourceType; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
                    Icon { name: "arrow.right"; size: 10; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle { width: 6; height: 6; radius: 3; color: targetColor; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel { text: targetType; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
                }
            }
        }
    }
}
