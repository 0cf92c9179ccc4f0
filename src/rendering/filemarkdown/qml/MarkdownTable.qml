import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.FileMarkdown

// A table: the header row in the accent, the others in secondary text, each
// cell aligned as its column says; the cells of a column share the width of
// its widest cell, so the columns line up; a wide table scrolls sideways.
Flickable {
    id: table

    property var rows: []
    property int columns: 0
    property color accent: Theme.accent
    property color codeBackground: "transparent"
    // Each column's width: its widest cell's wanted width.
    property var columnWidths: []
    signal linkActivated(string link)

    function measureColumns() {
        const widths = []
        for (let i = 0; i < cells.count; ++i) {
            const cell = cells.itemAt(i)
            if (!cell)
                continue
            const column = i % grid.columns
            widths[column] = Math.max(widths[column] ?? 0, cell.wantedWidth)
        }
        columnWidths = widths
    }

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
            id: cells
            onItemAdded: Qt.callLater(table.measureColumns)
            onItemRemoved: Qt.callLater(table.measureColumns)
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
                // Room for the text on one line, within bounds; longer text wraps.
                readonly property real wantedWidth: Math.min(320, Math.max(80, cellText.implicitWidth + 16))
                onWantedWidthChanged: Qt.callLater(table.measureColumns)

                width: table.columnWidths[index % grid.columns] ?? wantedWidth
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
