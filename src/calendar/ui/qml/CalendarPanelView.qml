import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The calendar panel: header, the view of the current mode, the bottom bar and
// the event sheet, over the host's view model (a new one for every showing).
Item {
    id: panel

    required property CalendarPanelHost host
    readonly property CalendarViewModel viewModel: host?.viewModel ?? null

    Loader {
        anchors.fill: parent
        active: panel.viewModel !== null
        sourceComponent: ColumnLayout {
            spacing: 0
            CalendarHeaderView {
                Layout.fillWidth: true
                viewModel: panel.viewModel
                onClose: panel.host.close()
            }
            Divider { Layout.fillWidth: true; opacity: 0.3 }
            // Day files of the period that could not be read, by name.
            Item {
                objectName: "unreadableBanner"
                Layout.fillWidth: true
                visible: panel.viewModel.unreadableFilesText.length > 0
                implicitHeight: unreadableText.implicitHeight + 2 * Theme.spacingSmall
                Rectangle { anchors.fill: parent; color: Theme.warning; opacity: 0.15 }
                PlainLabel {
                    id: unreadableText
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacingMedium
                    anchors.rightMargin: Theme.spacingMedium
                    verticalAlignment: Text.AlignVCenter
                    text: panel.viewModel.unreadableFilesText
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.warning
                    wrapMode: Text.WordWrap
                }
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: [dayView, weekView, monthView][panel.viewModel.viewMode]
            }
            Divider { Layout.fillWidth: true; opacity: 0.3 }
            CalendarBottomBar { Layout.fillWidth: true; viewModel: panel.viewModel }
        }
    }

    Component { id: dayView; CalendarDayView { viewModel: panel.viewModel } }
    Component { id: weekView; CalendarWeekView { viewModel: panel.viewModel } }
    Component { id: monthView; CalendarMonthView { viewModel: panel.viewModel } }

    Loader {
        anchors.fill: parent
        active: panel.viewModel !== null && panel.viewModel.editor !== null
        sourceComponent: CalendarEventSheet { viewModel: panel.viewModel }
    }
}
