import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The selected entity's card: type, id (selectable) and its first attributes by name.
Rectangle {
    id: card

    required property KnowledgeGraphPanel panel

    // How much of the style's panel fill the card shows.
    readonly property real fillFactor: [1.0, 0.65, 0.9, 0.95, 0.8, 0.55][Theme.layoutStyle] ?? 1.0

    implicitWidth: Math.min(320, column.implicitWidth + 2 * Theme.spacingSM)
    implicitHeight: column.implicitHeight + 2 * Theme.spacingSM
    radius: Theme.radiusM
    color: Qt.rgba(Theme.panelBackground.r, Theme.panelBackground.g, Theme.panelBackground.b,
                   Theme.panelBackground.a * fillFactor)
    border.width: 0.5
    border.color: Theme.cardBorder

    // The card takes its own clicks: the graph under it keeps its selection.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    ColumnLayout {
        id: column
        x: Theme.spacingSM
        y: Theme.spacingSM
        width: card.width - 2 * Theme.spacingSM
        spacing: Theme.spacingXS + 2

        RowLayout {
            spacing: 6
            Rectangle { width: 8; height: 8; radius: 4; color: card.panel.infoColor }
            PlainLabel {
                objectName: "infoType"
                text: card.panel.infoTypeName
                font: Theme.fontCaptionEmphasized
                color: Theme.textPrimary
            }
        }
        SelectableText {
            objectName: "infoId"
            Layout.fillWidth: true
            text: card.panel.infoId
            font.family: "monospace"
            font.pixelSize: 9
            color: Theme.textTertiary
        }
        Divider {
            Layout.fillWidth: true
            visible: card.panel.infoRows.count > 0
            color: Theme.subtleBorder
        }
        Repeater {
            objectName: "infoRows"
            model: card.panel.infoRows
            delegate: RowLayout {
                required property string name
                required property string value
                Layout.fillWidth: true
                spacing: 6
                PlainLabel {
                    Layout.minimumWidth: 60
                    Layout.alignment: Qt.AlignTop
                    text: parent.name
                    font: Theme.caption2
                    color: Theme.textTertiary
                }
                PlainLabel {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 220
                    Layout.alignment: Qt.AlignTop
                    text: parent.value
                    font: Theme.caption2
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
