import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.FileMarkdown

// A table: the header row in the accent, the others in secondary text, each
// cell aligned as its column says; a wide table scrolls sideways.
Flickable {
    id: table

    property var rows: []
    property int columns: 0
    property color accent: Theme.accent
    property color codeBackground: "transparent"
    signal linkActivated(string link)

    implicitHeight: grid.implicitHeight
    contentWidth: Math.max(width, grid.implicitWidth)
    contentHeight: grid.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Grid {
        id: grid
        columns: Math.max(1, table.columns)
        rowSpacing: 0
        columnSpacing: 0

        Repeater {
            model: {
                const cells = []
                for (const row of table.rows)
                    for (const cell of row)
                        cells.push(cell)
                return cells
            }

            delegate: Rectangle {
                required property var modelData
                required property int index
                readonly property int rowIndex: Math.floor(index / grid.columns)

                width: Math.min(320, Math.max(80, cellText.implicitWidth + 16))
                height: cellText.implicitHeight + 12
                color: rowIndex === 0 ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                border.width: 0.5
                border.color: Theme.border

                MarkdownText {
                    id: cellText
                    objectName: "cell"
                    x: 8
                    y: 6
                    width: parent.width - 16
                    runs: modelData.runs
                    textColor: modelData.color
                    fontSize: modelData.fontSize
                    fontWeight: modelData.fontWeight
                    accent: table.accent
                    codeBackground: table.codeBackground
                    horizontalAlignment: modelData.alignment === "center" ? TextEdit.AlignHCenter
                                       : modelData.alignment === "right" ? TextEdit.AlignRight : TextEdit.AlignLeft
                    onLinkActivated: link => table.linkActivated(link)
                }
            }
        }
    }
}
