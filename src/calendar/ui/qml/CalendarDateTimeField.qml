import QtQuick
import QtQuick.Controls.Basic
import Velmo.Theme
import Velmo.Controls

// A date and time picker: the value as text; a click opens a month grid and
// hour and minute tumblers. `picked` reports the day and wall-clock time.
PlainButton {
    id: field

    property date value
    signal picked(date day, int hour, int minute)

    text: Qt.formatDateTime(value, Qt.locale().dateTimeFormat(Locale.ShortFormat))
    font.pixelSize: Theme.fontSizeBody
    leftPadding: 6; rightPadding: 6; topPadding: 3; bottomPadding: 3
    fill: Theme.fieldBackground
    onClicked: {
        grid.month = value.getMonth()
        grid.year = value.getFullYear()
        chosenDay = value
        hours.currentIndex = value.getHours()
        minutes.currentIndex = value.getMinutes()
        popup.open()
    }

    property date chosenDay

    Popup {
        id: popup
        y: field.height + 4
        padding: Theme.spacingSmall
        background: Rectangle { color: Theme.backgroundElevated; border.color: Theme.borderStrong; radius: Theme.radiusMedium }
        contentItem: Column {
            spacing: Theme.spacingSmall
            Row {
                spacing: Theme.spacingSmall
                IconButton { iconName: "chevron.left"; onClicked: grid.month === 0 ? (grid.month = 11, grid.year -= 1) : grid.month -= 1 }
                PlainLabel { width: 120; horizontalAlignment: Text.AlignHCenter; text: Qt.locale().standaloneMonthName(grid.month) + " " + grid.year }
                IconButton { iconName: "chevron.right"; onClicked: grid.month === 11 ? (grid.month = 0, grid.year += 1) : grid.month += 1 }
            }
            Row {
                spacing: Theme.spacingSmall
                MonthGrid {
                    id: grid
                    width: 210
                    locale: Qt.locale()
                    delegate: PlainLabel {
                        required property var model
                        horizontalAlignment: Text.AlignHCenter
                        text: model.day
                        opacity: model.month === grid.month ? 1 : 0.4
                        color: model.date.toDateString() === field.chosenDay.toDateString() ? Theme.accent : Theme.textPrimary
                    }
                    onClicked: day => field.chosenDay = day
                }
                Tumbler { id: hours; model: 24; width: 36; height: 120; visibleItemCount: 5
                    delegate: PlainLabel { required property int modelData; text: String(modelData).padStart(2, "0"); horizontalAlignment: Text.AlignHCenter } }
                Tumbler { id: minutes; model: 60; width: 36; height: 120; visibleItemCount: 5
                    delegate: PlainLabel { required property int modelData; text: String(modelData).padStart(2, "0"); horizontalAlignment: Text.AlignHCenter } }
            }
            PlainButton {
                anchors.right: parent.right
                text: "Done"
                textColor: Theme.accent
                onClicked: {
                    field.picked(field.chosenDay, hours.currentIndex, minutes.currentIndex)
                    popup.close()
                }
            }
        }
    }
}
