import QtQuick
import Velmo.Theme

// A capsule holding an optional symbol and a text, with a remove button that
// asks the owner to drop it (`removeRequested`); the owner removes the chip.
Capsule {
    id: chip

    property alias text: label.text
    property alias elide: label.elide
    property alias textColor: label.color
    property string iconName
    property color iconColor: Theme.textPrimary
    property real leadingInset: 10
    property real trailingInset: 10
    property real maximumTextWidth: 240
    property alias removeButton: remove

    signal removeRequested()

    fill: Theme.backgroundSecondary
    border.color: Theme.border
    border.width: 1
    implicitHeight: 32
    implicitWidth: row.implicitWidth + leadingInset + trailingInset

    Row {
        id: row
        x: chip.leadingInset
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconName.length > 0
            name: chip.iconName
            color: chip.iconColor
            size: Theme.fontSizeCaption
        }

        PlainLabel {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.maximumTextWidth)
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeCaption
        }

        IconButton {
            id: remove
            anchors.verticalCenter: parent.verticalCenter
            iconName: "xmark.circle.fill"
            iconColor: Theme.textTertiary
            iconSize: Theme.fontSizeCaption
            onClicked: chip.removeRequested()
        }
    }
}
