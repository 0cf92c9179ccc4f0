import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// One hook dimension: its name, a bar filled to the score and the rounded score.
RowLayout {
    id: bar

    property string label
    property real value: 0
    property color trackColor: Theme.cardBackground
    property real shownProgress: ContentStyle.progress(value)
    Behavior on shownProgress { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }

    spacing: 8

    PlainLabel {
        Layout.preferredWidth: 90
        horizontalAlignment: Text.AlignRight
        text: bar.label
        font: Theme.caption
        color: Theme.textSecondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 6
        radius: 3
        color: bar.trackColor
        Rectangle {
            width: parent.width * bar.shownProgress
            height: parent.height
            radius: 3
            color: ContentStyle.hookScoreColor(bar.value)
        }
    }
    PlainLabel {
        Layout.preferredWidth: 20
        horizontalAlignment: Text.AlignRight
        text: ContentStyle.format(ContentStyle.clamped(bar.value), 0)
        font: Theme.caption
        color: Theme.textTertiary
    }
}
