import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The selected month as six Monday-first weeks: day numbers and up to three
// event dots; a click, or Return on the day the keys reached, opens the day
// in the day view.
Item {
    id: month

    required property CalendarViewModel viewModel
    readonly property alias cells: cellModel
    readonly property var dayLabels: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]

    CalendarMonthGridModel {
        id: cellModel
        viewModel: month.viewModel
    }
    CalendarTones { id: tones }

    Column {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingSmall
        anchors.rightMargin: Theme.spacingSmall

        Row {
            width: parent.width
            topPadding: Theme.spacingXSmall
            bottomPadding: Theme.spacingXSmall
            Repeater {
                model: month.dayLabels
                PlainLabel {
                    required property string modelData
                    width: parent.width / 7
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.textTertiary
                }
            }
        }

        Divider { width: parent.width; opacity: 0.2 }

        Grid {
            id: days
            columns: 7
            width: parent.width
            Repeater {
                id: dayCells
                model: cellModel
                Item {
                    id: cell
                    required property int index
                    required property string key
                    required property int dayNumber
                    required property bool isToday
                    required property bool isCurrentMonth
                    required property var dotTones
                    required property var unscheduledDots
                    required property string moreText
                    objectName: "cell_" + key
                    width: parent.width / 7
                    height: 55
                    // Tab and the arrows reach a day; Return or Space opens it.
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        const action = RowKeys.action(event.key, event.modifiers)
                        if (action === RowKeys.Activate) {
                            event.accepted = true
                            cellModel.selectDay(cell.index)
                            return
                        }
                        const to = action === RowKeys.None || action === RowKeys.OpenMenu ? cell.index
                                 : RowKeys.step(action, cell.index, dayCells.count, days.columns)
                        event.accepted = to !== cell.index && to >= 0
                        if (event.accepted)
                            dayCells.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
                    }
                    FocusRing { controlRadius: 6; gap: -2 }

                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 28; height: 28; radius: 14
                            color: cell.isToday ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15) : "transparent"
                            PlainLabel {
                                anchors.centerIn: parent
                                text: cell.dayNumber
                                color: cell.isToday ? Theme.accent : cell.isCurrentMonth ? Theme.textPrimary : Theme.textTertiary
                            }
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: 5
                            spacing: 2
                            Repeater {
                                model: cell.dotTones
                                // A routine whose schedule is off: a ring, not a dot.
                                Rectangle {
                                    required property string modelData
                                    required property int index
                                    readonly property bool unscheduled: cell.unscheduledDots[index] === true
                                    objectName: unscheduled ? "unscheduledDot" : "dot"
                                    width: 5; height: 5; radius: 2.5
                                    color: unscheduled ? "transparent" : tones.color(modelData)
                                    border.width: unscheduled ? 1 : 0
                                    border.color: tones.color(modelData)
                                }
                            }
                            PlainLabel {
                                visible: cell.moreText.length > 0
                                anchors.verticalCenter: parent.verticalCenter
                                text: cell.moreText
                                font.pixelSize: 7
                                color: Theme.textTertiary
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: cellModel.selectDay(cell.index)
                    }
                }
            }
        }
    }
}
