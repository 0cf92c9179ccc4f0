import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Files

// A routine file's row: the name, the routine's cadence badge, and the run
// button, or a spinner in its place while the routine runs.
Rectangle {
    id: row

    required property ProjectViewModel viewModel
    required property string nodeId
    required property string name
    required property int level
    required property bool isSelected
    required property string cadence
    required property string cadenceColor
    required property bool running

    objectName: "routineRow:" + name
    implicitHeight: 28
    radius: Theme.radiusSmall
    color: isSelected ? Theme.selectionBackground : "transparent"

    MouseArea {
        anchors.fill: parent
        onClicked: row.viewModel.activateRow(row.nodeId)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: Theme.spacingSmall + row.level * 16
        spacing: Theme.spacingXSmall
        Item { width: 14; height: 1 }
        Icon { size: 16; anchors.verticalCenter: parent.verticalCenter; name: "doc.text"; color: Theme.accent }
        PlainLabel { anchors.verticalCenter: parent.verticalCenter; text: row.name }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXSmall
        Badge {
            objectName: "routineCadence"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.cadence.length > 0
            text: row.cadence
            textColor: row.cadenceColor.length > 0 ? row.cadenceColor : Theme.textTertiary
            fill: Qt.alpha(textColor, 0.15)
            font: Theme.caption2
        }
        Item {
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            Spinner {
                objectName: "routineRunning"
                anchors.centerIn: parent
                visible: row.running
                size: 9
            }
            IconButton {
                objectName: "runRoutine"
                anchors.centerIn: parent
                visible: !row.running
                iconName: "play.circle.fill"
                iconColor: Theme.accent
                toolTipText: "Run routine"
                enabled: !row.viewModel.isRoutineBusy(row.nodeId, row.viewModel.routineRunsRevision)
                onClicked: row.viewModel.runRoutine(row.nodeId)
            }
        }
    }
}
