import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The search field and one filter chip per type of the shown nodes, with
// "Clear" while any type is selected. Scrolls sideways without indicators.
Flickable {
    id: bar

    required property KnowledgeGraphPanel panel

    implicitHeight: row.implicitHeight + 2 * Theme.spacingXS
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        y: Theme.spacingXS
        spacing: Theme.spacingXS + 2

        Rectangle {
            id: searchBox
            anchors.verticalCenter: parent.verticalCenter
            width: 140 + 2 * Theme.spacingSM + 16
            height: searchInput.implicitHeight + 2 * Theme.spacingXS
            radius: Theme.radiusS
            color: Qt.rgba(Theme.surfaceBackground.r, Theme.surfaceBackground.g, Theme.surfaceBackground.b,
                           Theme.surfaceBackground.a * 0.6)
            border.width: 0.5
            border.color: Qt.rgba(Theme.accentBorder.r, Theme.accentBorder.g, Theme.accentBorder.b,
                                  Theme.accentBorder.a * 0.4)

            Icon {
                id: glass
                x: Theme.spacingSM
                anchors.verticalCenter: parent.verticalCenter
                name: "magnifyingglass"
                size: 11
                color: Theme.textTertiary
            }
            TextInput {
                id: searchInput
                objectName: "searchInput"
                anchors.left: glass.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingSM
                anchors.verticalCenter: parent.verticalCenter
                text: bar.panel.viewModel.search
                color: Theme.textPrimary
                font: Theme.fontCaption
                selectByMouse: true
                clip: true
                onTextEdited: bar.panel.viewModel.search = text
            }
            PlainLabel {
                anchors.fill: searchInput
                verticalAlignment: Text.AlignVCenter
                visible: searchInput.text.length === 0
                text: qsTr("Search")
                color: Theme.textTertiary
                font: Theme.fontCaption
            }
        }

        Divider {
            anchors.verticalCenter: parent.verticalCenter
            orientation: Qt.Vertical
            height: 14
            color: Theme.subtleBorder
        }

        Repeater {
            objectName: "chips"
            model: bar.panel.chips
            delegate: PlainButton {
                id: chip
                required property string typeName
                required property bool active
                objectName: "chip_" + typeName
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                leftPadding: Theme.spacingSM
                rightPadding: Theme.spacingSM
                topPadding: 4
                bottomPadding: 4
                onClicked: bar.panel.viewModel.toggleTypeFilter(typeName)
                contentItem: Row {
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: { bar.panel.colorRevision; return bar.panel.typeColor(chip.typeName) }
                    }
                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.typeName
                        font: Theme.fontCaption
                        color: chip.active ? Theme.textPrimary : Theme.textSecondary
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: chip.active ? Theme.cardBackground : "transparent"
                    border.width: 0.5
                    border.color: Theme.cardBorder
                }
            }
        }

        PlainButton {
            objectName: "clearButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.panel.hasFilters
            text: qsTr("Clear")
            textColor: Theme.warning
            font: Theme.fontCaption
            onClicked: bar.panel.viewModel.clearFilters()
        }
    }
}
