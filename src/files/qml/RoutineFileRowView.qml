import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Files

// A routine file's row until the organization overview provides its own: the
// name and a run button, disabled while that routine's run is pending.
Rectangle {
    id: row

    required property ProjectViewModel viewModel
    required property string nodeId
    required property string name
    required property int level
    required property bool isSelected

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

    IconButton {
        objectName: "runRoutine"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        iconName: "play.circle.fill"
        iconColor: Theme.accent
        toolTipText: "Run routine"
        enabled: !row.viewModel.isRoutineBusy(row.nodeId, row.viewModel.routineRunsRevision)
        onClicked: row.viewModel.runRoutine(row.nodeId)
    }
}
