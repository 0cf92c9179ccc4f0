import QtQuick
import QtQuick.Controls.Basic
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The filter symbol (filled in accent while a filter is active) and its popover
// with the two visibility switches.
IconButton {
    id: button

    required property CalendarViewModel viewModel

    iconName: viewModel?.filtersActive ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle"
    iconColor: viewModel?.filtersActive ? Theme.accent : Theme.textSecondary
    onClicked: popover.visible ? popover.close() : popover.open()

    Popup {
        id: popover
        y: button.height + 4
        x: button.width - width
        width: 220
        padding: Theme.spacingMedium
        background: Rectangle {
            color: Theme.backgroundElevated
            border.color: Theme.borderStrong
            radius: Theme.radiusMedium
        }
        contentItem: Column {
            spacing: Theme.spacingSmall
            PlainLabel { text: "Filters"; font.pixelSize: Theme.fontSizeHeadline; font.bold: true }
            CheckBox {
                objectName: "showRoutines"
                text: "Show Routines"
                checked: button.viewModel?.showRoutines ?? false
                onToggled: button.viewModel.showRoutines = checked
                contentItem: PlainLabel { leftPadding: parent.indicator.width + 6; text: parent.text }
            }
            CheckBox {
                objectName: "showProposed"
                text: "Show Proposed"
                checked: button.viewModel?.showProposed ?? false
                onToggled: button.viewModel.showProposed = checked
                contentItem: PlainLabel { leftPadding: parent.indicator.width + 6; text: parent.text }
            }
        }
    }
}
