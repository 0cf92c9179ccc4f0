import QtQuick
import Velmo.Theme
import Velmo.Controls

// A message's tool calls as one block: running and stopped calls as badges,
// failed calls with their error, completed calls folded into a pill that opens
// into rows.
Column {
    id: group

    property var toolGroup: ({})
    property bool isExpanded: false
    readonly property var running: toolGroup.running || []
    readonly property var failed: toolGroup.failed || []
    readonly property var stopped: toolGroup.stopped || []
    readonly property var completed: toolGroup.completed || []
    readonly property int completedCount: toolGroup.completedCount || 0
    readonly property alias pill: pill
    readonly property alias showLess: showLess

    spacing: 4

    // Rows are indexed, not rebuilt, as the group changes: a streaming turn keeps each row's state.
    Repeater {
        model: group.running.length
        ToolCallBadge {
            required property int index
            toolName: group.running[index] ? group.running[index].toolName : ""
            status: "executing"
            symbol: "gear"
        }
    }

    Repeater {
        model: group.stopped.length
        ToolCallBadge {
            required property int index
            toolName: group.stopped[index] ? group.stopped[index].toolName : ""
            status: "stopped"
            symbol: "stop.circle.fill"
        }
    }

    Repeater {
        model: group.failed.length
        Column {
            required property int index
            readonly property var call: group.failed[index] || ({})
            width: group.width
            spacing: 2
            ToolCallBadge {
                toolName: call.toolName || ""
                status: "failed"
                symbol: call.symbol || "xmark.circle.fill"
            }
            ToolResultView {
                width: parent.width
                output: call.output || ""
                isError: true
            }
        }
    }

    Column {
        visible: group.isExpanded && group.completedCount > 0
        width: group.width
        spacing: 2

        Repeater {
            model: group.isExpanded ? group.completed.length : 0
            DetailedToolCallRow {
                required property int index
                width: group.width
                tool: group.completed[index] || ({})
            }
        }

        PlainButton {
            id: showLess
            iconName: "chevron.up"
            iconSize: 9
            spacing: 4
            text: qsTr("Show less")
            textColor: Theme.textTertiary
            font: Theme.caption2
            onClicked: group.isExpanded = false
        }
    }

    PlainButton {
        id: pill
        visible: !group.isExpanded && group.completedCount > 0
        leftPadding: 10
        rightPadding: 10
        topPadding: 6
        bottomPadding: 6
        radius: height / 2
        fill: Qt.rgba(Theme.toolCompleted.r, Theme.toolCompleted.g, Theme.toolCompleted.b, 0.1)
        onClicked: group.isExpanded = true

        contentItem: Row {
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                color: Theme.toolCompleted
                size: 12
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: group.toolGroup.summaryText || ""
                font: Theme.caption
                color: Theme.textSecondary
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                color: Theme.textTertiary
                size: 9
            }
        }
    }
}
