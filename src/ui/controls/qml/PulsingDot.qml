import QtQuick
import Qt5Compat.GraphicalEffects

// A live dot that breathes: its opacity swings between dim (0.3) and full over
// `duration` seconds each way while `running`, and rests dim when stopped, so
// that a restart begins from the dim phase.
Item {
    id: pulsingDot

    property real size: 10
    property color color: "red"
    property real duration: 0.8
    property bool running: visible
    readonly property alias pulsing: pulse.running

    implicitWidth: size
    implicitHeight: size

    Item {
        id: glowing
        anchors.fill: parent
        opacity: 0.3

        RectangularGlow {
            anchors.fill: dot
            glowRadius: pulsingDot.size / 2
            spread: 0
            cornerRadius: dot.radius + glowRadius
            color: Qt.rgba(pulsingDot.color.r, pulsingDot.color.g, pulsingDot.color.b, 0.6)
        }

        Rectangle {
            id: dot
            anchors.fill: parent
            radius: width / 2
            color: pulsingDot.color
        }
    }

    SequentialAnimation {
        id: pulse
        running: pulsingDot.running
        loops: Animation.Infinite
        onStopped: glowing.opacity = 0.3

        NumberAnimation {
            target: glowing
            property: "opacity"
            from: 0.3
            to: 1
            duration: pulsingDot.duration * 1000
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: glowing
            property: "opacity"
            from: 1
            to: 0.3
            duration: pulsingDot.duration * 1000
            easing.type: Easing.InOutQuad
        }
    }
}
