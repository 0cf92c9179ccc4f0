import QtQuick
import Velmo.Theme

// A bare symbol button, centred in a square frame (close, copy, remove).
PlainButton {
    id: iconButton

    property real frameSize: iconSize

    implicitWidth: frameSize
    implicitHeight: frameSize
    iconColor: Theme.textSecondary

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: iconButton.iconName
            color: iconButton.iconColor
            size: iconButton.iconSize
        }
    }
}
