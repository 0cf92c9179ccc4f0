import QtQuick
import Velmo.Theme
import Velmo.Controls

// The sidebar's one icon-button look: a bold symbol in a 24 by 24 frame on a
// faint white fill.
IconButton {
    frameSize: 24
    iconSize: 10
    iconColor: Qt.rgba(1, 1, 1, 0.7)
    fill: Qt.rgba(1, 1, 1, 0.05)
    radius: 6
}
