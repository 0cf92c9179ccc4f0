import QtQuick
import Velmo.Theme

// One bar of the dictation wave: rests low, and while animating swings to a
// height that falls off from the middle bar, out of step with its neighbours.
Rectangle {
    id: bar
    required property int index
    property int barCount: 9
    property real restHeight: 4
    property real maxHeight: 24
    property bool isAnimating: false

    readonly property real centre: (barCount - 1) * 0.5
    readonly property real peakHeight: (1 - Math.abs(index - centre) / centre * 0.5) * maxHeight
    readonly property int swingMs: (((index * 7) % 5) * 0.08 + (index % 3) * 0.15 + 0.4) * 1000

    width: 3
    height: restHeight
    radius: 1.5
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.9) }
        GradientStop { position: 1; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) }
    }

    SequentialAnimation on height {
        running: bar.isAnimating
        loops: Animation.Infinite
        PauseAnimation { duration: bar.index * 60 }
        SequentialAnimation {
            loops: Animation.Infinite
            NumberAnimation { to: bar.peakHeight; duration: bar.swingMs; easing.type: Easing.InOutQuad }
            NumberAnimation { to: bar.restHeight; duration: bar.swingMs; easing.type: Easing.InOutQuad }
        }
        onRunningChanged: if (!running) bar.height = bar.restHeight
    }
}
