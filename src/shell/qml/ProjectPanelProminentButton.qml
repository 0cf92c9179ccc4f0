import QtQuick
import Velmo.Theme
import Velmo.Controls

// The panel's bordered prominent button: white text on the accent colour.
PlainButton {
    property bool small: false

    leftPadding: small ? 10 : 14
    rightPadding: leftPadding
    topPadding: small ? 4 : 6
    bottomPadding: topPadding
    radius: 6
    fill: hovered ? Qt.lighter(Theme.accent, 1.1) : Theme.accent
    textColor: "white"
    font.pixelSize: small ? Theme.fontSizeCaption : Theme.fontSizeBody
    font.weight: Font.Medium
}
