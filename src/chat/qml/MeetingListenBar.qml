import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// An agent asks to listen to a meeting: decline, or start listening once the
// agent's turn has ended.
Rectangle {
    id: bar

    property var controller
    readonly property bool waiting: controller.isMeetingWaiting

    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        RowLayout {
            spacing: 8
            Icon { name: "mic.badge.plus"; color: Theme.accent; size: 20 }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                PlainLabel { text: "Meeting listen requested"; font: Theme.subheadline }
                PlainLabel {
                    objectName: "meetingRequestDetail"
                    text: bar.controller.meetingRequestDetail
                    font: Theme.caption
                    color: bar.waiting ? Theme.textTertiary : Theme.textSecondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "meetingNotice"
                    visible: bar.controller.meetingNotice.length > 0
                    text: bar.controller.meetingNotice
                    font: Theme.caption
                    color: Theme.warning
                }
            }
            Spinner { visible: bar.waiting; size: 12 }
        }

        RowLayout {
            spacing: 8
            PlainButton {
                objectName: "declineButton"
                enabled: !bar.waiting
                text: "Decline"
                font: Theme.caption
                textColor: Theme.textSecondary
                fill: Qt.rgba(1, 1, 1, 0.1)
                radius: 8
                leftPadding: 14; rightPadding: 14; topPadding: 6; bottomPadding: 6
                Layout.fillWidth: true
                onClicked: bar.controller.declineMeetingListen()
            }
            PlainButton {
                objectName: "startListeningButton"
                enabled: !bar.waiting
                opacity: 1
                text: "Start Listening"
                iconName: "mic.fill"
                font: Theme.caption
                textColor: "white"
                fill: bar.waiting ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4) : Theme.accent
                radius: 8
                leftPadding: 14; rightPadding: 14; topPadding: 6; bottomPadding: 6
                Layout.fillWidth: true
                onClicked: bar.controller.startListening()
            }
        }
    }
}
