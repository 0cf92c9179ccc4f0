import QtQuick
import Velmo.Calendar

// The Monday-to-Sunday week: seven day columns under their headers, 50 points an hour.
CalendarGridView {
    dayCount: 7
    hourHeight: 50
    timeColumnWidth: 50
    headerHeight: 40
    blockInset: 0
    compactCount: true
}
