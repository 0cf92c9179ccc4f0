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

    // Laid out by anchors and bindings: a RowLayout kept the width of the
    // name shown before when the name and the header's width changed together,
    // and cut the next name ("Lead E…") with room to spare.
    Item {
        id: row
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        implicitHeight: Math.max(name.implicitHeight, trailing.implicitHeight)

        Rectangle {
            id: dot
            objectName: "statusDot"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: header.model.statusColor
        }
        PlainLabel {
            id: name
            objectName: "agentName"
            anchors.left: dot.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            // Whole while the row has room: the department gives way first.
            width: Math.min(implicitWidth, Math.max(0, trailing.x - x - 16 - separator.implicitWidth))
            text: header.model.agentName
            color: "#F2FFFFFF"
            elide: Text.ElideRight
            font.pixelSize: Theme.subheadline.pixelSize
            font.weight: Font.Medium
        }
        PlainLabel {
            id: separator
            anchors.left: name.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "·"
            color: "#73FFFFFF"
        }
        PlainLabel {
            objectName: "departmentName"
            anchors.left: separator.right
            anchors.leftMargin: 8
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: header.model.departmentName
            color: "#73FFFFFF"
            elide: Text.ElideRight
            font: Theme.caption
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle {
                objectName: "listeningBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: header.model.isListening
                width: listening.implicitWidth + 16
                height: listening.implicitHeight + 6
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
                anchors.verticalCenter: parent.verticalCenter
                text: header.model.statusWord
                color: header.model.statusColor
                font: Theme.caption2
            }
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
