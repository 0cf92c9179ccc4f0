import QtQuick
import Velmo.Calendar

// One day as an hour grid, 60 points an hour.
CalendarGridView {
    dayCount: 1
    hourHeight: 60
    timeColumnWidth: 60
    blockInset: 4
}
