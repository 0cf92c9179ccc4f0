import QtQuick
import Velmo.Theme

// An indeterminate progress indicator: a ring of spokes that turns while `running`.
Item {
    id: spinner

    property real size: Theme.iconMedium
    property color color: Theme.textSecondary
    property bool running: visible
    readonly property alias spinning: turn.running
    readonly property int spokes: 8

    implicitWidth: size
    implicitHeight: size

    Item {
        id: ring
        anchors.fill: parent

        Repeater {
            model: spinner.spokes

            Rectangle {
                required property int index
                x: (ring.width - width) / 2
                y: 0
                width: Math.max(1.5, spinner.size * 0.12)
                height: spinner.size * 0.3
                radius: width / 2
                color: spinner.color
                opacity: 1 - index / spinner.spokes * 0.85
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: spinner.size / 2
                    angle: -index * 360 / spinner.spokes
                }
            }
        }

        RotationAnimator on rotation {
            id: turn
            running: spinner.running
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
