import QtQuick
import Velmo.Theme
import Velmo.Rendering

// A table block as a grid: a header row on the style's card colour, a rule under
// it, every second data row tinted, thin rules between rows, rounded and framed.
// A table wider than the view scrolls sideways.
Item {
    id: view

    property var table
    readonly property alias layout: tableLayout
    readonly property alias scroller: scroller
    readonly property alias headerBackground: headerBackground
    readonly property alias dataRows: dataRows

    implicitHeight: grid.height + 8

    MarkdownTableLayout {
        id: tableLayout
        table: view.table ?? ({})
    }

    Flickable {
        id: scroller
        y: 4
        width: view.width
        height: grid.height
        contentWidth: grid.width
        contentHeight: grid.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: grid
            width: Math.max(tableLayout.totalWidth, view.width)
            height: rows.height

            // The corners are rounded by the shapes themselves, not by a mask
            // over a layer, which costs each table a texture and a pass a frame.
            Column {
                id: rows
                width: parent.width

                Item {
                    width: parent.width
                    height: headerRow.height
                    clip: true

                    // Rounded at the top only: its lower corners fall outside.
                    Rectangle {
                        id: headerBackground
                        width: parent.width
                        height: parent.height + 6
                        radius: 6
                        color: Theme.cardBackground
                    }

                    Row {
                        id: headerRow
                        Repeater {
                            model: tableLayout.headers
                            MarkdownTableCell {
                                required property int index
                                required property string modelData
                                width: tableLayout.columnWidth(index, grid.width)
                                markdown: modelData
                                horizontalAlignment: tableLayout.alignment(index)
                                font: MarkdownStyle.headerCellFont
                            }
                        }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.subtleBorder
                }

                Repeater {
                    id: dataRows
                    model: tableLayout.rows

                    Column {
                        id: dataRow
                        required property int index
                        required property var modelData
                        width: rows.width

                        Rectangle {
                            objectName: "rowBackground"
                            readonly property bool tinted: tableLayout.isTinted(dataRow.index)
                            readonly property color tint: Qt.rgba(Theme.cardBackground.r, Theme.cardBackground.g,
                                                                  Theme.cardBackground.b, Theme.cardBackground.a * 0.5)
                            readonly property bool last: dataRow.index === dataRows.count - 1
                            width: parent.width
                            height: cells.height
                            color: tinted && !last ? tint : "transparent"

                            Row {
                                id: cells
                                Repeater {
                                    model: dataRow.modelData
                                    MarkdownTableCell {
                                        required property int index
                                        required property string modelData
                                        width: tableLayout.columnWidth(index, grid.width)
                                        markdown: modelData
                                        horizontalAlignment: tableLayout.alignment(index)
                                    }
                                }
                            }

                            // The last row's tint is rounded at the bottom only.
                            Item {
                                z: -1
                                visible: parent.tinted && parent.last
                                anchors.fill: parent
                                clip: true
                                Rectangle {
                                    y: -6
                                    width: parent.width
                                    height: parent.height + 6
                                    radius: 6
                                    color: parent.parent.tint
                                }
                            }
                        }

                        Rectangle {
                            objectName: "rowRule"
                            visible: dataRow.index < dataRows.count - 1
                            width: parent.width
                            height: visible ? 1 : 0
                            color: Qt.rgba(Theme.subtleBorder.r, Theme.subtleBorder.g, Theme.subtleBorder.b,
                                           Theme.subtleBorder.a * 0.5)
                        }
                    }
                }
            }

            Rectangle {
                anchors.fill: rows
                color: "transparent"
                radius: 6
                border.width: 1
                border.color: Theme.cardBorder
            }
        }
    }
}
