import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The row above the grid: previous, title, next, Today, the mode switch, the
// filters and close.
Item {
    id: header

    required property CalendarViewModel viewModel
    signal close()

    implicitHeight: row.implicitHeight + 2 * Theme.spacingSmall

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingMedium
        anchors.rightMargin: Theme.spacingMedium
        spacing: Theme.spacingSmall

        IconButton { iconName: "chevron.left"; onClicked: header.viewModel.goToPrevious() }
        PlainLabel {
            objectName: "headerTitle"
            text: header.viewModel?.headerTitle ?? ""
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
        }
        IconButton { iconName: "chevron.right"; onClicked: header.viewModel.goToNext() }
        PlainButton {
            text: "Today"
            textColor: Theme.accent
            font.pixelSize: Theme.fontSizeCaption
            leftPadding: 8; rightPadding: 8; topPadding: 3; bottomPadding: 3
            radius: height / 2
            fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
            onClicked: header.viewModel.goToToday()
        }
        Item { Layout.fillWidth: true }
        Rectangle {
            Layout.preferredWidth: 180
            Layout.preferredHeight: 22
            radius: 6
            color: Theme.fill
            Row {
                anchors.fill: parent
                anchors.margins: 2
                Repeater {
                    model: ["Day", "Week", "Month"]
                    PlainButton {
                        required property int index
                        required property string modelData
                        objectName: "mode_" + modelData
                        width: parent.width / 3
                        height: parent.height
                        text: modelData
                        font.pixelSize: Theme.fontSizeCaption
                        radius: 5
                        fill: header.viewModel?.viewMode === index ? Theme.fillStrong : "transparent"
                        contentItem: PlainLabel {
                            text: parent.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: parent.font
                        }
                        onClicked: header.viewModel.viewMode = index
                    }
                }
            }
        }
        CalendarFilterButton { viewModel: header.viewModel }
        IconButton {
            iconName: "xmark.circle.fill"
            iconColor: Theme.textTertiary
            toolTipText: "Close Calendar"
            onClicked: header.close()
        }
    }
}
