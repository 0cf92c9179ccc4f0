import QtQuick
import Velmo.Theme
import Velmo.Controls

// One tab of the analysis panel: its title, its provenance and a close glyph
// shown while the pill is hovered or active.
Rectangle {
    id: pill

    property string tabTitle
    property string tabSubtitle
    property bool isActive: false
    readonly property bool isHovered: hover.hovered

    signal selectClicked()
    signal closeClicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: 8
    color: isActive ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : Theme.cardBackground
    border.width: 1
    border.color: isActive ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Theme.cardBorder

    HoverHandler { id: hover }

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        PlainButton {
            objectName: "selectButton"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: pill.selectClicked()
            contentItem: Column {
                spacing: 1
                PlainLabel {
                    text: pill.tabTitle
                    font.pixelSize: Theme.caption.pixelSize
                    font.weight: pill.isActive ? Font.DemiBold : Font.Normal
                    color: pill.isActive ? Theme.textPrimary : Theme.textSecondary
                }
                PlainLabel {
                    visible: pill.tabSubtitle.length > 0
                    text: pill.tabSubtitle
                    font.pixelSize: 9
                    color: Theme.textTertiary
                }
            }
        }

        PlainButton {
            objectName: "closeTabButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.isHovered || pill.isActive
            toolTipText: "Close tab"
            onClicked: pill.closeClicked()
            contentItem: Rectangle {
                implicitWidth: 14
                implicitHeight: 14
                radius: 7
                color: Qt.rgba(1, 1, 1, 0.1)
                Icon { anchors.centerIn: parent; name: "xmark"; size: 8; color: Theme.textTertiary }
            }
        }
    }
}
