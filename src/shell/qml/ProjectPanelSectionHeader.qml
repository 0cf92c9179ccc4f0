import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// A section's header row: the open/closed chevron, the section's symbol and
// title; the whole row takes the click that opens or closes the section.
PlainButton {
    id: sectionHeader

    property string symbol
    property string title
    property bool expanded: true

    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8

    contentItem: RowLayout {
        spacing: Theme.spacingXS

        Item {
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            Icon {
                anchors.centerIn: parent
                name: sectionHeader.expanded ? "chevron.down" : "chevron.right"
                color: Theme.textTertiary
                size: 10
            }
        }

        Icon {
            name: sectionHeader.symbol
            color: Theme.textTertiary
            size: 11
        }

        PlainLabel {
            text: sectionHeader.title
            font.pixelSize: Theme.caption2.pixelSize
            font.bold: true
            color: Theme.textTertiary
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
