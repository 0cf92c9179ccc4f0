import QtQuick

// Enters from `distance` below its resting place while fading in; with
// `entering` false it leaves the same way. For items that rest at y 0, as
// StackView pages and Loader contents do.
Transition {
    id: transition

    property bool entering: true
    property real distance: 12
    property int duration: 200

    ParallelAnimation {
        NumberAnimation {
            property: "opacity"
            from: transition.entering ? 0 : 1
            to: transition.entering ? 1 : 0
            duration: transition.duration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "y"
            from: transition.entering ? transition.distance : 0
            to: transition.entering ? 0 : transition.distance
            duration: transition.duration
            easing.type: Easing.OutCubic
        }
    }
}
