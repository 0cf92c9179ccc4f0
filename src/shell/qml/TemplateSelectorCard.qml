import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One template of the gallery: its name, description, size and tags.
PlainButton {
    id: templateCard

    required property string templateId
    required property string name
    required property string description
    required property string summary
    required property string tags
    required property bool comingSoon
    property bool selected: false

    objectName: "templateCard_" + templateId
    padding: 12
    radius: Theme.radiusMedium
    fill: selected ? Theme.fillStrong : (hovered ? Theme.fill : Theme.cardBackground)

    background: Rectangle {
        color: templateCard.fill
        radius: templateCard.radius
        border.width: 1
        border.color: templateCard.selected ? Theme.accent : Theme.cardBorder
    }

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            PlainLabel {
                Layout.fillWidth: true
                text: templateCard.name
                elide: Text.ElideRight
                font: Theme.headline
                color: Theme.textPrimary
            }

            Badge {
                visible: templateCard.comingSoon
                text: qsTr("Coming Soon")
            }
        }

        PlainLabel {
            Layout.fillWidth: true
            visible: text.length > 0
            text: templateCard.description
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }

        PlainLabel {
            Layout.fillWidth: true
            visible: text.length > 0
            text: templateCard.summary
            elide: Text.ElideRight
            font.pixelSize: Theme.caption2.pixelSize
            color: Theme.textTertiary
        }

        PlainLabel {
            Layout.fillWidth: true
            visible: text.length > 0
            text: templateCard.tags
            elide: Text.ElideRight
            font.pixelSize: Theme.caption2.pixelSize
            color: Theme.textTertiary
        }
    }
}
