import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Speech

// Dictation is listening: a pulsing microphone badge, a sound wave, the live
// transcript (its newest words stay visible) or "Listening...", and a cancel
// button when the host gives a cancel action.
RowLayout {
    id: indicator
    property string volatileText
    property bool cancellable: true
    property bool isAnimating: false
    readonly property int barCount: 9
    signal cancelRequested()

    spacing: Theme.spacingSM
    Component.onCompleted: isAnimating = visible
    onVisibleChanged: isAnimating = visible

    Item {
        implicitWidth: 32
        implicitHeight: 32
        Rectangle {
            objectName: "pulseRing"
            anchors.centerIn: parent
            width: 32; height: 32; radius: 16
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
            scale: 0.9
            opacity: 0
            SequentialAnimation on scale {
                running: indicator.isAnimating
                loops: Animation.Infinite
                NumberAnimation { to: 1.2; duration: 1200; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 0.9; duration: 1200; easing.type: Easing.InOutQuad }
            }
            SequentialAnimation on opacity {
                running: indicator.isAnimating
                loops: Animation.Infinite
                NumberAnimation { to: 0.6; duration: 1200; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 0; duration: 1200; easing.type: Easing.InOutQuad }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 26; height: 26; radius: 13
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
        }
        Icon { anchors.centerIn: parent; name: "mic.fill"; color: Theme.accent; size: 13 }
    }

    Row {
        objectName: "soundwave"
        spacing: 2.5
        Layout.preferredHeight: 24
        Repeater {
            model: indicator.barCount
            SoundwaveBar { barCount: indicator.barCount; isAnimating: indicator.isAnimating }
        }
    }

    PlainLabel {
        id: liveText
        objectName: "liveText"
        Layout.fillWidth: true
        text: indicator.volatileText.length > 0 ? tail.shownText : "Listening..."
        color: indicator.volatileText.length > 0 ? Theme.textPrimary : Theme.textTertiary
        maximumLineCount: indicator.volatileText.length > 0 ? 2 : 1
        wrapMode: Text.Wrap

        // The newest words stay in view: the start of a long transcript gives way.
        TranscriptTail {
            id: tail
            text: indicator.volatileText
            font: liveText.font
            width: liveText.width
            maximumLineCount: 2
        }
    }

    PlainButton {
        objectName: "cancelRecording"
        visible: indicator.cancellable
        iconName: "xmark.circle.fill"
        iconColor: Theme.textTertiary
        toolTipText: "Cancel recording"
        onClicked: indicator.cancelRequested()
    }
}
