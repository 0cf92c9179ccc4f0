import QtQuick
import Qt5Compat.GraphicalEffects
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

            Column {
                id: rows
                width: parent.width
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: rows.width
                        height: rows.height
                        radius: 6
                    }
                }

                Rectangle {
                    id: headerBackground
                    width: parent.width
                    height: headerRow.height
                    color: Theme.cardBackground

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
                            width: parent.width
                            height: cells.height
                            color: tableLayout.isTinted(dataRow.index)
                                   ? Qt.rgba(Theme.cardBackground.r, Theme.cardBackground.g, Theme.cardBackground.b,
                                             Theme.cardBackground.a * 0.5)
                                   : "transparent"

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
