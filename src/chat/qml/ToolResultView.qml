import QtQuick
import Velmo.Theme
import Velmo.Controls

// A tool's output under a header, "Error" in red for a failed call; nothing when empty.
Rectangle {
    id: view

    property string output
    property bool isError: false

    visible: output.length > 0
    implicitHeight: visible ? column.implicitHeight + 16 : 0
    radius: 6
    color: isError ? Qt.rgba(Theme.toolFailed.r, Theme.toolFailed.g, Theme.toolFailed.b, 0.1) : Theme.toolBackground

    Column {
        id: column
        x: 8
        y: 8
        width: view.width - 16
        spacing: 4

        Row {
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: view.isError ? "exclamationmark.triangle" : "terminal"
                color: view.isError ? Theme.toolFailed : Theme.textSecondary
                size: 11
            }
            PlainLabel {
                text: view.isError ? qsTr("Error") : qsTr("Output")
                font: Theme.fontCaptionEmphasized
                color: view.isError ? Theme.toolFailed : Theme.textSecondary
            }
        }
        SelectableText {
            width: parent.width
            text: view.output
            font.family: "monospace"
            font.pixelSize: 11
            color: Theme.textPrimary
        }
    }
}
