import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// Meeting mode: the live dot, the captured segment count and Stop Listening.
Rectangle {
    id: bar

    property var controller

    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: Qt.rgba(1, 0.23, 0.19, 0.08)
    border.color: Qt.rgba(1, 0.23, 0.19, 0.25)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        RowLayout {
            spacing: 8
            PulsingDot { size: 10; color: Theme.error; duration: 0.8 }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                PlainLabel { text: "Meeting mode active"; font: Theme.subheadline }
                PlainLabel { text: "Listening to mic & system audio"; font: Theme.caption; color: Theme.textSecondary }
            }
            Row {
                objectName: "roomAudioMark"
                visible: bar.controller.isRecordingRoomAudio
                spacing: 4
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "waveform"; color: Theme.error; size: 12 }
                PlainLabel { text: "Recording room audio"; font: Theme.caption2; color: Theme.textSecondary }
            }
            PlainLabel {
                objectName: "segmentCount"
                visible: text.length > 0
                text: bar.controller.meetingSegmentText
                font: Theme.caption2
                color: Theme.textTertiary
            }
        }

        PlainButton {
            objectName: "stopListeningButton"
            text: "Stop Listening"
            iconName: "stop.fill"
            font: Theme.caption
            textColor: "white"
            fill: Qt.rgba(1, 0.23, 0.19, 0.85)
            radius: 8
            leftPadding: 14; rightPadding: 14; topPadding: 6; bottomPadding: 6
            Layout.fillWidth: true
            onClicked: bar.controller.stopListening()
        }
    }
}
