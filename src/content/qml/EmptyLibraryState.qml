import QtQuick
import Velmo.Theme
import Velmo.Controls

// What a library tab shows with nothing in it.
Column {
    property string iconName
    property string title
    property string hint
    topPadding: 32
    bottomPadding: 32
    spacing: 16
    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: parent.iconName; size: 40; color: Theme.textTertiary }
    PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: parent.title; font.pixelSize: 13; color: Theme.textSecondary }
    PlainLabel {
        width: parent.width - 64
        x: 32
        text: parent.hint
        font: Theme.caption
        color: Theme.textTertiary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
