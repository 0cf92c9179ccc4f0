import QtQuick
import QtQuick.Shapes
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The overall score as an arc from the top, clockwise, over a track.
Item {
    id: gauge

    property real score: 0
    property color trackColor: Theme.cardBackground
    readonly property real clamped: ContentStyle.clamped(score)
    property real shownProgress: ContentStyle.progress(score)
    Behavior on shownProgress { NumberAnimation { duration: 800; easing.type: Easing.InOutQuad } }

    implicitWidth: 140
    implicitHeight: 140

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: gauge.trackColor
            strokeWidth: 10
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: gauge.width / 2; centerY: gauge.height / 2
                radiusX: gauge.width / 2 - 5; radiusY: gauge.height / 2 - 5
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ContentStyle.hookScoreColor(gauge.score)
            strokeWidth: gauge.shownProgress > 0 ? 10 : 0
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: gauge.width / 2; centerY: gauge.height / 2
                radiusX: gauge.width / 2 - 5; radiusY: gauge.height / 2 - 5
                startAngle: -90; sweepAngle: 360 * gauge.shownProgress
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 2
        PlainLabel {
            objectName: "gaugeText"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: ContentStyle.format(gauge.clamped, 1)
            font.pixelSize: 28
            font.bold: true
            color: Theme.textPrimary
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: "/ 10"
            font: Theme.caption2
            color: Theme.textTertiary
        }
    }
}
