import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls

// Selectable monospaced text whose long lines scroll sideways under a
// horizontal scroll bar instead of wrapping or being cut at the pane's edge.
// A drag selects text; the bar and a sideways wheel scroll.
Flickable {
    id: scroller

    property alias text: body.text
    property alias color: body.color

    implicitHeight: body.implicitHeight + (bar.visible ? bar.height : 0)
    contentWidth: Math.max(width, body.implicitWidth)
    contentHeight: body.implicitHeight
    clip: true
    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.horizontal: ScrollBar {
        id: bar
        policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    WheelHandler {
        orientation: Qt.Horizontal
        onWheel: event => scroller.contentX = Math.max(0, Math.min(scroller.contentWidth - scroller.width,
                                                                scroller.contentX - event.angleDelta.x / 4))
    }

    SelectableText {
        id: body
        width: scroller.contentWidth
        wrapMode: TextEdit.NoWrap
        font.family: "monospace"
        font.pixelSize: 11
    }
}
