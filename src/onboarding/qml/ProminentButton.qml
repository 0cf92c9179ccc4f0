import QtQuick
import Velmo.Theme
import Velmo.Controls

// A bordered prominent button: white text on the style's accent.
PlainButton {
    property bool large: false

    leftPadding: large ? 16 : 14
    rightPadding: leftPadding
    topPadding: large ? 10 : 6
    bottomPadding: topPadding
    radius: 8
    fill: hovered ? Qt.lighter(Theme.styleAccent, 1.1) : Theme.styleAccent
    textColor: "white"
    font.pixelSize: large ? 15 : 13
    font.weight: Font.DemiBold
}
