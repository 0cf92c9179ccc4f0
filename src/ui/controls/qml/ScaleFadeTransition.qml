import QtQuick

// Grows from 0.98 of its size while fading in; with `entering` false it shrinks
// back and fades out. Fits popups (their enter and exit) and stack pages alike.
Transition {
    id: transition

    property bool entering: true
    property real fromScale: 0.98
    property int duration: 150

    ParallelAnimation {
        NumberAnimation {
            property: "opacity"
            from: transition.entering ? 0 : 1
            to: transition.entering ? 1 : 0
            duration: transition.duration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "scale"
            from: transition.entering ? transition.fromScale : 1
            to: transition.entering ? 1 : transition.fromScale
            duration: transition.duration
            easing.type: Easing.OutCubic
        }
    }
}
