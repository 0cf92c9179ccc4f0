import QtQuick
import Velmo.Theme

// Small text on a capsule (a count, a tag such as "routine").
Capsule {
    id: badge

    property alias text: label.text
    property alias textColor: label.color
    property alias font: label.font
    property real horizontalPadding: 6
    property real verticalPadding: 2

    fill: Theme.backgroundSecondary
    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding

    PlainLabel {
        id: label
        anchors.centerIn: parent
        color: Theme.textTertiary
        font.pixelSize: Theme.fontSizeSmall
    }
}
