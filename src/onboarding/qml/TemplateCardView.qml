import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One template of the gallery: symbol, badge, name, three lines of
// description and up to four tags. A tap goes to the chooser, which opens
// the detail page or, for a coming-soon template, the waitlist.
PlainButton {
    id: card

    required property string templateId
    required property string name
    required property string description
    required property string symbol
    required property string badge
    required property var tags
    required property bool comingSoon

    objectName: "templateCard_" + templateId
    padding: 16
    radius: 16
    opacity: comingSoon ? 0.9 : 1
    hoverEnabled: true

    background: Rectangle {
        radius: 16
        color: card.hovered ? Qt.rgba(1, 1, 1, 0.1)
                            : Qt.rgba(Theme.surfaceBackground.r, Theme.surfaceBackground.g, Theme.surfaceBackground.b, 0.5)
        border.width: 1
        border.color: card.hovered ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Theme.cardBorder
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            TemplateIconBadge {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 36
                implicitHeight: 36
                symbol: card.symbol
                symbolSize: 16
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "cardBadge"
                Layout.alignment: Qt.AlignTop
                visible: card.badge.length > 0
                implicitWidth: badgeLabel.implicitWidth + 16
                implicitHeight: badgeLabel.implicitHeight + 6
                radius: height / 2
                color: Theme.cardBackground
                PlainLabel {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: card.badge
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
            }
        }

        PlainLabel {
            Layout.fillWidth: true
            text: card.name
            elide: Text.ElideRight
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.95)
        }

        PlainLabel {
            Layout.fillWidth: true
            text: card.description
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.caption
            color: Qt.rgba(1, 1, 1, 0.7)
        }

        Item { Layout.fillWidth: true; Layout.fillHeight: true }

        Flow {
            objectName: "cardTags"
            Layout.fillWidth: true
            visible: card.tags.length > 0
            spacing: 4
            Repeater {
                model: card.tags
                delegate: TemplateTagChip {
                    required property string modelData
                    text: modelData
                }
            }
        }
    }
}
