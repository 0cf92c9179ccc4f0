import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// One entity: header, attributes, labels, provenance, relations and audit.
ScrollView {
    id: view

    required property MemoryEntityDetail detail
    signal openInGraph()

    clip: true
    contentWidth: availableWidth

    Column {
        x: 16
        y: 16
        width: view.availableWidth - 32
        spacing: 16

        Column {
            width: parent.width
            spacing: 6
            Row {
                spacing: 8
                Rectangle { width: 10; height: 10; radius: 5; color: view.detail.typeColor; anchors.verticalCenter: parent.verticalCenter }
                PlainLabel { text: view.detail.typeName; font.pixelSize: Theme.fontSizeTitle; font.bold: true }
                Badge {
                    objectName: "detailDeletedBadge"
                    visible: view.detail.deleted
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("DELETED")
                    textColor: Theme.danger
                    font.weight: Font.DemiBold
                    fill: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.18)
                }
            }
            PlainButton {
                objectName: "openInGraph"
                text: qsTr("Open in Graph")
                iconName: "point.3.connected.trianglepath.dotted"
                spacing: 4
                textColor: Theme.accent
                font.pixelSize: Theme.fontSizeCaption
                onClicked: view.openInGraph()
            }
            SelectableText {
                width: parent.width
                text: view.detail.entityId
                font.family: "monospace"
                font.pixelSize: 10
                color: Theme.textTertiary
            }
            Row {
                visible: view.detail.bodyPath.length > 0
                spacing: 4
                Icon { name: "doc.text"; size: 11; color: Theme.textSecondary }
                PlainLabel { text: view.detail.bodyPath; font.family: "monospace"; font.pixelSize: 11; color: Theme.textSecondary }
            }
        }

        Column {
            width: parent.width
            spacing: 6
            SectionTitle { text: "Attributes" }
            PlainLabel {
                visible: view.detail.attributes.count === 0
                text: qsTr("No attributes")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontSizeCaption
            }
            KeyValueRows { objectName: "attributes"; width: parent.width; model: view.detail.attributes }
        }

        Column {
            visible: view.detail.labels.length > 0
            width: parent.width
            spacing: 6
            SectionTitle { text: "Labels" }
            FlowLayout {
                width: parent.width
                spacing: 4
                Repeater {
                    model: view.detail.labels
                    Badge {
                        required property string modelData
                        text: modelData
                        textColor: Theme.textSecondary
                        font.pixelSize: Theme.fontSizeCaption
                        fill: Theme.cardBackground
                        border.color: Theme.cardBorder
                        border.width: 0.5
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 6
            SectionTitle { text: "Provenance" }
            KeyValueRows { objectName: "provenance"; width: parent.width; model: view.detail.provenance }
        }

        Column {
            width: parent.width
            spacing: 6
            SectionTitle { objectName: "relationsTitle"; text: view.detail.relationsTitle }
            PlainLabel {
                visible: view.detail.relations.count === 0
                text: qsTr("No relations")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontSizeCaption
            }
            Repeater {
                model: view.detail.relations
                delegate: Rectangle {
                    required property string arrow
                    required property string typeName
                    required property string otherTypeName
                    required property color otherColor
                    required property bool otherFound
                    required property string otherShortId
                    required property string weightText
                    width: Math.min(parent.width, relationRow.implicitWidth + 12)
                    height: relationRow.implicitHeight + 8
                    radius: 8
                    color: Qt.rgba(Theme.cardBackground.r, Theme.cardBackground.g, Theme.cardBackground.b, Theme.cardBackground.a * 0.6)
                    border.color: Theme.cardBorder
                    border.width: 0.5
                    Row {
                        id: relationRow
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        PlainLabel { text: arrow; color: Theme.textSecondary; font.weight: Font.DemiBold }
                        PlainLabel { text: typeName; color: Theme.accent; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
                        Rectangle { visible: otherFound; width: 6; height: 6; radius: 3; color: otherColor; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel { visible: otherFound; text: otherTypeName; font.pixelSize: Theme.fontSizeCaption }
                        PlainLabel { text: otherShortId; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
                        PlainLabel { visible: weightText.length > 0; text: weightText; font.pixelSize: Theme.fontSizeSmall; color: Theme.textTertiary }
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 4
            SectionTitle { text: view.detail.auditTitle }
            PlainLabel {
                visible: view.detail.audit.count === 0
                text: qsTr("No transactions")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontSizeCaption
            }
            Repeater {
                model: view.detail.audit
                delegate: Row {
                    required property string operation
                    required property string timeText
                    required property string agentId
                    required property string shortId
                    required property bool accepted
                    spacing: 8
                    Rectangle { width: 6; height: 6; radius: 3; color: accepted ? Theme.success : Theme.warning; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel { text: operation; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
                    PlainLabel { text: timeText; font.pixelSize: Theme.fontSizeSmall; color: Theme.textTertiary }
                    PlainLabel { text: agentId; font.family: "monospace"; font.pixelSize: 10; color: Theme.textSecondary }
                    PlainLabel { text: shortId; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
                }
            }
        }
        Item { width: 1; height: 16 }
    }
}
