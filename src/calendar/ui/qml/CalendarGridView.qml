import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The hour grid of the day and week views: an hour column and one column per
// day, the blocks placed by the block model, a count button over crowded days
// and click-to-create on empty space. Scrolled to 6:00 at first; the hour
// range grows to the earliest and latest event shown.
Item {
    id: grid

    required property CalendarViewModel viewModel
    property int dayCount: 1
    property real hourHeight: 60
    property real timeColumnWidth: 60
    property real headerHeight: 0
    property real blockInset: 4
    property bool compactCount: false
    readonly property alias blocks: blockModel
    readonly property alias flickable: scroller
    readonly property real columnWidth: (width - timeColumnWidth) / Math.max(1, dayCount)

    CalendarBlockListModel {
        id: blockModel
        viewModel: grid.viewModel
        dayCount: grid.dayCount
        hourHeight: grid.hourHeight
        minHeight: 22
    }

    // Day headers (week view only).
    Row {
        id: headers
        x: grid.timeColumnWidth
        visible: grid.headerHeight > 0
        height: grid.headerHeight
        Repeater {
            model: blockModel.days
            Column {
                required property var modelData
                width: grid.columnWidth
                height: grid.headerHeight
                spacing: 2
                PlainLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.weekday
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.textTertiary
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 22; height: 22; radius: 11
                    color: modelData.isToday ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15) : "transparent"
                    PlainLabel {
                        anchors.centerIn: parent
                        text: modelData.dayNumber
                        font.bold: true
                        color: modelData.isToday ? Theme.accent : Theme.textPrimary
                    }
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.topMargin: grid.headerHeight
        clip: true
        contentWidth: width
        contentHeight: (blockModel.endHour - blockModel.startHour) * grid.hourHeight
        boundsBehavior: Flickable.StopAtBounds
        // The grid opens at 6:00, also when the events load later and widen
        // the hour range, until the user scrolls it.
        property bool userScrolled: false
        function showSixOClock() {
            if (!userScrolled)
                contentY = Math.max(0, Math.min((6 - blockModel.startHour) * grid.hourHeight, contentHeight - height))
        }
        Component.onCompleted: showSixOClock()
        onHeightChanged: showSixOClock()
        onContentHeightChanged: showSixOClock()
        onMovementStarted: userScrolled = true
        Connections {
            target: blockModel
            function onRangeChanged() { scroller.showSixOClock() }
        }

        // Hour labels and lines.
        Repeater {
            model: blockModel.hourLabels
            Item {
                required property int index
                required property string modelData
                y: index * grid.hourHeight
                width: scroller.width
                height: grid.hourHeight
                PlainLabel {
                    width: grid.timeColumnWidth - (grid.compactCount ? 4 : 8)
                    horizontalAlignment: Text.AlignRight
                    y: -height / 2
                    visible: index > 0
                    text: modelData
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.textTertiary
                }
                Rectangle {
                    x: grid.timeColumnWidth
                    width: parent.width - grid.timeColumnWidth
                    height: 1
                    color: Theme.textTertiary
                    opacity: grid.compactCount ? 0.1 : 0.15
                }
            }
        }

        // Empty space: a click asks for a new event at that time.
        MouseArea {
            objectName: "gridArea"
            x: grid.timeColumnWidth
            width: scroller.width - grid.timeColumnWidth
            height: scroller.contentHeight
            onClicked: mouse => {
                const day = Math.min(grid.dayCount - 1, Math.floor(mouse.x / grid.columnWidth))
                grid.viewModel.startCreating(blockModel.timeAt(day, mouse.y))
            }
        }

        Repeater {
            model: blockModel
            CalendarEventBlock {
                required property string eventId
                required property string groupKey
                required property int dayIndex
                required property real blockY
                required property real blockHeight
                required property int column
                required property int columns
                required property var model
                readonly property real laneWidth: (grid.columnWidth - 2 * grid.blockInset) / columns
                objectName: "block_" + (eventId.length > 0 ? eventId : groupKey)
                x: grid.timeColumnWidth + dayIndex * grid.columnWidth + grid.blockInset + column * laneWidth
                y: blockY
                width: laneWidth - (columns > 1 ? 1 : 0)
                height: blockHeight
                title: model.title
                timeText: model.timeText
                tone: model.tone
                isProposed: model.isProposed
                isRoutine: model.isRoutine
                isUnscheduled: model.isUnscheduled
                isGroup: model.isGroup
                showTime: model.showTime
                onClicked: isGroup ? blockModel.expandGroup(groupKey) : grid.viewModel.selectEvent(eventId)
            }
        }

        // Count buttons over the top of crowded days.
        Repeater {
            model: blockModel.days
            PlainButton {
                required property int index
                required property var modelData
                visible: modelData.routineCount > 0
                x: grid.timeColumnWidth + index * grid.columnWidth + 2
                y: (6 - blockModel.startHour) * grid.hourHeight
                width: grid.columnWidth - 4
                height: 18
                fill: Qt.rgba(Theme.textTertiary.r, Theme.textTertiary.g, Theme.textTertiary.b, 0.12)
                radius: 4
                onClicked: blockModel.toggleRoutineDay(index)
                contentItem: Row {
                    spacing: 3
                    leftPadding: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.triangle.2.circlepath"; size: 8; color: Theme.textSecondary
                    }
                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: grid.compactCount ? String(modelData.routineCount)
                                                : modelData.routineCount + " routines"
                        font.pixelSize: 9
                        color: Theme.textSecondary
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.routinesShown ? "chevron.up" : "chevron.down"; size: 8; color: Theme.textSecondary
                    }
                }
            }
        }
    }
}
