import QtQuick
import Velmo.Theme

// The bar after an answer that is still streaming: it fades out and back in
// once a second while `running` and rests at full strength (0.8) otherwise.
Rectangle {
    id: cursor

    property bool running: visible
    readonly property alias blinking: blink.running

    implicitWidth: 2
    implicitHeight: 16
    color: Theme.textPrimary
    opacity: 0.8

    SequentialAnimation {
        id: blink
        running: cursor.running
        loops: Animation.Infinite
        onStopped: cursor.opacity = 0.8

        NumberAnimation {
            target: cursor
            property: "opacity"
            from: 0.8
            to: 0
            duration: 500
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: cursor
            property: "opacity"
            from: 0
            to: 0.8
            duration: 500
            easing.type: Easing.InOutQuad
        }
    }
}
