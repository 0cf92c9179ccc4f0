import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The library's formulas of the same hook type, two to a row.
Rectangle {
    id: card

    property var formulas

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.elevatedBackground

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        Row {
            spacing: 6
            Icon { name: "sparkles"; size: 12; color: ContentStyle.sectionAccent(Theme.layoutStyle); anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { text: "Also Seen In"; font.pixelSize: Theme.subheadline.pixelSize; font.weight: Font.DemiBold }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 8
            rowSpacing: 8
            Repeater {
                model: card.formulas
                delegate: Rectangle {
                    required property string scoreText
                    required property color scoreColor
                    required property string hookType
                    required property string caption
                    required property bool hasCaption
                    required property string authorText
                    required property bool hasAuthor
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: inner.implicitHeight + 16
                    radius: 8
                    color: Theme.cardBackground
                    border.width: 1
                    border.color: Theme.cardBorder
                    ColumnLayout {
                        id: inner
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            PlainLabel { text: scoreText; font.pixelSize: Theme.caption.pixelSize; font.bold: true; color: scoreColor }
                            Item { Layout.fillWidth: true }
                            PlainLabel { visible: hookType.length > 0; text: hookType; font: Theme.caption2; color: Theme.textTertiary }
                        }
                        PlainLabel {
                            visible: hasCaption
                            Layout.fillWidth: true
                            text: caption
                            font: Theme.caption
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        PlainLabel { visible: hasAuthor; text: authorText; font: Theme.caption2; color: Theme.textTertiary }
                    }
                }
            }
        }
    }
}
