import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// A system agent's thread: its agent, working mark, progress and last thought. Read only.
Rectangle {
    id: card

    required property string agentName
    required property bool isWorking
    required property bool hasStepFraction
    required property real stepFraction
    required property bool hasActivityLine
    required property string activityLine

    implicitHeight: column.implicitHeight + 16
    radius: 8
    color: Theme.cardBackground
    border.color: Theme.cardBorder
    border.width: 1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        RowLayout {
            spacing: 6
            Icon { name: "gearshape"; size: 10; color: Qt.rgba(1, 1, 1, 0.45) }
            PlainLabel {
                Layout.fillWidth: true
                text: card.agentName
                elide: Text.ElideRight
                font: Theme.subheadline
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Spinner { visible: card.isWorking; size: 8 }
            Rectangle {
                visible: !card.isWorking
                width: 6; height: 6; radius: 3
                color: Theme.success
            }
        }
        ThreadProgress {
            Layout.fillWidth: true
            visible: card.hasStepFraction
            fraction: card.stepFraction
            tint: Theme.info
        }
        PlainLabel {
            Layout.fillWidth: true
            visible: card.hasActivityLine
            text: card.activityLine
            elide: Text.ElideRight
            font.family: "monospace"
            font.pixelSize: 11
            color: Qt.rgba(1, 1, 1, 0.45)
        }
    }
}
