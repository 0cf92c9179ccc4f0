import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// Today's count from the day file and the New Event button.
Item {
    id: bar

    required property CalendarViewModel viewModel

    implicitHeight: row.implicitHeight + 2 * Theme.spacingSmall

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingMedium
        anchors.rightMargin: Theme.spacingMedium
        spacing: Theme.spacingSmall

        Row {
            visible: (bar.viewModel?.orgPath.length ?? 0) > 0 && (bar.viewModel?.todayCount ?? 0) > 0
            spacing: 4
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "calendar"; size: 12; color: Theme.textTertiary }
            PlainLabel {
                objectName: "todayLabel"
                text: (bar.viewModel?.todayCount ?? 0) + " today"
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.textTertiary
            }
        }
        Item { Layout.fillWidth: true }
        PlainButton {
            objectName: "newEvent"
            iconName: "plus.circle.fill"
            iconColor: Theme.accent
            text: "New Event"
            textColor: Theme.accent
            font.pixelSize: Theme.fontSizeCaption
            spacing: 4
            onClicked: bar.viewModel.startCreating()
        }
    }
}
