import QtQuick
import Velmo.Theme
import Velmo.Controls

// A sidebar section's header: small, bold, dim capitals.
PlainLabel {
    font.pixelSize: Theme.caption2.pixelSize > 0 ? Theme.caption2.pixelSize : 10
    font.bold: true
    color: Qt.rgba(1, 1, 1, 0.45)
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
}
