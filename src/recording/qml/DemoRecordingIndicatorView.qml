import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// The recording badge: a pulsing red dot, "REC", the elapsed time and a stop button.
Rectangle {
    id: badge

    property string durationText: "0:00"
    signal stopRequested()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: 6
    color: Qt.rgba(0.078, 0.086, 0.118, 0.8)
    border.width: 1
    border.color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.3)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Rectangle {
            id: dot
            objectName: "recordingDot"
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            radius: 4
            color: Theme.error
            scale: 0.8
            opacity: 0.6
            SequentialAnimation {
                running: badge.visible
                loops: Animation.Infinite
                ParallelAnimation {
                    NumberAnimation { target: dot; property: "scale"; to: 1.2; duration: 800; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: dot; property: "opacity"; to: 1.0; duration: 800; easing.type: Easing.InOutQuad }
                }
                ParallelAnimation {
                    NumberAnimation { target: dot; property: "scale"; to: 0.8; duration: 800; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: dot; property: "opacity"; to: 0.6; duration: 800; easing.type: Easing.InOutQuad }
                }
            }
        }
        PlainLabel {
            text: "REC"
            font.pixelSize: 9
            font.weight: Font.Black
            font.family: "monospace"
            color: Theme.error
        }
        PlainLabel {
            objectName: "recordingDuration"
            text: badge.durationText
            font.pixelSize: 9
            font.weight: Font.Medium
            font.family: "monospace"
            color: Theme.textSecondary
        }
        PlainButton {
            objectName: "stopRecordingButton"
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            radius: 4
            fill: Qt.rgba(1, 1, 1, 0.1)
            toolTipText: "Stop Recording"
            iconName: "stop.fill"
            iconSize: 8
            iconColor: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.8)
            onClicked: badge.stopRequested()
        }
    }
}
