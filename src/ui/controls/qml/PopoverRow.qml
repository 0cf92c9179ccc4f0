import QtQuick
import Velmo.Theme

// One row of a popover list: symbol, title, one-line subtitle and a trailing badge.
PlainButton {
    id: row

    property string title
    property string subtitle
    property string badge

    text: title
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    implicitHeight: Math.max(label.implicitHeight, tag.implicitHeight, icon.height) + topPadding + bottomPadding

    contentItem: Item {
        Row {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (tag.visible ? tag.width + 8 : 0)
            spacing: 8

            Icon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                visible: row.iconName.length > 0
                name: row.iconName
                color: Theme.textSecondary
                size: Theme.iconMedium
            }

            PlainLabel {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, leading.width - (icon.visible ? icon.width + 8 : 0))
                text: row.title
                elide: Text.ElideRight
                font.weight: Font.Medium
            }

            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.subtitle.length > 0
                width: Math.max(0, leading.width - label.width - (icon.visible ? icon.width + 8 : 0) - 8)
                text: row.subtitle
                elide: Text.ElideRight
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
            }
        }

        Badge {
            id: tag
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.badge.length > 0
            text: row.badge
        }
    }

    background: null
}
