import QtQuick
import Velmo.Theme
import Velmo.Controls

// A pill for one tool call by its status: running with a spinner, failed in
// red, stopped in the secondary colour.
Surface {
    id: badge

    property string toolName
    property string status: "executing"
    property string symbol: "gear"

    readonly property color symbolColor: status === "executing" ? Theme.toolExecuting
                                         : status === "completed" ? Theme.toolCompleted
                                         : status === "failed" ? Theme.toolFailed : Theme.textSecondary

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    fill: status === "completed" ? Qt.rgba(Theme.toolCompleted.r, Theme.toolCompleted.g, Theme.toolCompleted.b, 0.15)
          : status === "failed" ? Qt.rgba(Theme.toolFailed.r, Theme.toolFailed.g, Theme.toolFailed.b, 0.15)
          : Theme.toolBackground

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.symbol
            color: badge.symbolColor
            size: 12
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.toolName
            font: Theme.fontCaptionEmphasized
            color: Theme.textPrimary
        }
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.status === "executing"
            size: 10
            color: Theme.textSecondary
        }
    }
}
