import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Organization

// The chat panel's header over the active agent: status dot, name, department,
// the "Listening" badge and the status word; below, the running thread's strip.
ColumnLayout {
    id: header

    required property ActiveAgentHeaderModel model

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        spacing: 8

        Rectangle {
            objectName: "statusDot"
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: header.model.statusColor
        }
        PlainLabel {
            objectName: "agentName"
            text: header.model.agentName
            color: "#F2FFFFFF"
            elide: Text.ElideRight
            Layout.maximumWidth: header.width / 2
            font.pixelSize: Theme.subheadline.pixelSize
            font.weight: Font.Medium
        }
        PlainLabel {
            text: "·"
            color: "#73FFFFFF"
        }
        PlainLabel {
            objectName: "departmentName"
            Layout.fillWidth: true
            text: header.model.departmentName
            color: "#73FFFFFF"
            elide: Text.ElideRight
            font: Theme.caption
        }
        Rectangle {
            objectName: "listeningBadge"
            visible: header.model.isListening
            implicitWidth: listening.implicitWidth + 16
            implicitHeight: listening.implicitHeight + 6
            radius: height / 2
            color: Qt.alpha(Theme.error, 0.12)
            RowLayout {
                id: listening
                anchors.centerIn: parent
                spacing: 4
                PulsingDot { size: 6; color: Theme.error; duration: 0.8 }
                PlainLabel {
                    text: "Listening"
                    color: Theme.error
                    font.pixelSize: Theme.caption2.pixelSize
                    font.weight: Font.Medium
                }
            }
        }
        PlainLabel {
            objectName: "statusWord"
            text: header.model.statusWord
            color: header.model.statusColor
            font: Theme.caption2
        }
    }

    Rectangle {
        objectName: "runningStrip"
        visible: header.model.isRunning
        Layout.fillWidth: true
        implicitHeight: strip.implicitHeight + 12
        color: Qt.alpha(Theme.accent, 0.1)
        RowLayout {
            id: strip
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 6
            Item {
                implicitWidth: 12
                implicitHeight: 12
                Spinner { anchors.centerIn: parent; size: 10 }
            }
            PlainLabel {
                objectName: "runningText"
                Layout.fillWidth: true
                text: header.model.runningText
                color: "#F2FFFFFF"
                elide: Text.ElideRight
                font: Theme.caption
            }
            PlainLabel {
                objectName: "stepText"
                visible: header.model.stepText.length > 0
                text: header.model.stepText
                color: "#73FFFFFF"
                font: Theme.caption2
            }
        }
    }

    Divider { Layout.fillWidth: true; color: Theme.subtleBorder }
}
