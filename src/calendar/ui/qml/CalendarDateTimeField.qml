import QtQuick
import QtQuick.Controls.Basic
import Velmo.Theme
import Velmo.Controls

// A date and time picker: shows the text it is given for `value`; a click
// opens a month grid and hour and minute tumblers. `picked` reports the day
// (its month counted from 1) and the wall-clock time. Days travel as numbers:
// a day carried as a date would be read back in another zone than it was
// written in, and east of UTC an early hour would land on the day before.
PlainButton {
    id: field

    property date value
    signal picked(int year, int month, int day, int hour, int minute)

    font.pixelSize: Theme.fontSizeBody
    leftPadding: 6; rightPadding: 6; topPadding: 3; bottomPadding: 3
    fill: Theme.fieldBackground
    onClicked: {
        grid.month = value.getMonth()
        grid.year = value.getFullYear()
        chosen = { year: value.getFullYear(), month: value.getMonth(), day: value.getDate() }
        hours.currentIndex = value.getHours()
        minutes.currentIndex = value.getMinutes()
        popup.open()
    }

    // The chosen day as the month grid numbers it (months from 0).
    property var chosen: ({ year: 0, month: 0, day: 0 })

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
                    objectName: "dayGrid"
                    width: 210
                    locale: Qt.locale()
                    delegate: PlainLabel {
                        required property var model
                        horizontalAlignment: Text.AlignHCenter
                        text: model.day
                        opacity: model.month === grid.month ? 1 : 0.4
                        color: model.year === field.chosen.year && model.month === field.chosen.month
                               && model.day === field.chosen.day ? Theme.accent : Theme.textPrimary
                        TapHandler { onTapped: field.chosen = { year: model.year, month: model.month, day: model.day } }
                    }
                }
                Tumbler { id: hours; model: 24; width: 36; height: 120; visibleItemCount: 5
                    delegate: PlainLabel { required property int modelData; text: String(modelData).padStart(2, "0"); horizontalAlignment: Text.AlignHCenter } }
                Tumbler { id: minutes; model: 60; width: 36; height: 120; visibleItemCount: 5
                    delegate: PlainLabel { required property int modelData; text: String(modelData).padStart(2, "0"); horizontalAlignment: Text.AlignHCenter } }
            }
            PlainButton {
                objectName: "doneButton"
                anchors.right: parent.right
                text: "Done"
                textColor: Theme.accent
                onClicked: {
                    field.picked(field.chosen.year, field.chosen.month + 1, field.chosen.day, hours.currentIndex, minutes.currentIndex)
                    popup.close()
                }
            }
        }
    }
}
