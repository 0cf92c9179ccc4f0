import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// One completed tool call: icon, name and input summary. A file tool's row
// opens the file; any other row with output toggles that output below it.
Column {
    id: row

    property var tool: ({})
    property bool isResultExpanded: false
    readonly property alias header: header

    spacing: 0

    PlainButton {
        id: header
        enabled: row.tool.canOpenFile || row.tool.canToggle
        opacity: 1
        cursorShape: row.tool.canOpenFile ? Qt.PointingHandCursor : Qt.ArrowCursor
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        fill: Theme.cardBackground
        radius: 4
        onClicked: {
            if (row.tool.canOpenFile)
                ChatMessageActions.openFile(row.tool.filePath)
            else
                row.isResultExpanded = !row.isResultExpanded
        }

        contentItem: Row {
            spacing: 6

            Item {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.centerIn: parent
                    name: row.tool.icon || "gear"
                    color: Theme.toolCompleted
                    size: 10
                }
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: row.tool.toolName || ""
                font: Theme.fontCaptionEmphasized
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.tool.hasInput === true
                width: Math.min(implicitWidth, 260)
                text: row.tool.input || ""
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pixelSize: 10
                color: row.tool.canOpenFile ? Theme.interactive : Theme.textTertiary
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: name.length > 0
                name: row.tool.canOpenFile ? "arrow.up.right"
                      : row.tool.canToggle ? (row.isResultExpanded ? "chevron.up" : "chevron.down") : ""
                color: Theme.textTertiary
                size: 8
            }
        }
    }

    Item {
        width: 1
        height: 2
        visible: outputPanel.visible
    }

    Rectangle {
        id: outputPanel
        visible: row.isResultExpanded && row.tool.canToggle === true
        width: row.width
        height: visible ? outputText.implicitHeight + 16 : 0
        radius: 4
        color: row.tool.isError ? Qt.rgba(Theme.toolFailed.r, Theme.toolFailed.g, Theme.toolFailed.b, 0.1)
                                : Theme.cardBackground
        border.color: Theme.cardBorder
        border.width: 0.5

        SelectableText {
            id: outputText
            x: 8
            y: 8
            width: parent.width - 16
            text: row.tool.output || ""
            font.family: "monospace"
            font.pixelSize: 11
            color: row.tool.isError ? Theme.toolFailed : Theme.textPrimary
        }
    }
}
