import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One open thread of a department agent: pressing it selects the thread; its
// menu archives or deletes it.
PlainButton {
    id: card

    required property string threadId
    required property string title
    required property bool isSelected
    required property string mark
    required property bool hasStepFraction
    required property real stepFraction
    required property string progressTint
    required property bool hasActivityLine
    required property string activityLine

    signal selected(string threadId)
    signal archiveRequested(string threadId)
    signal deleteRequested(string threadId)

    readonly property alias menu: menu.item
    // Up and Down reach it among the sidebar's rows.
    readonly property bool isRow: true

    implicitHeight: column.implicitHeight + 16
    onClicked: card.selected(card.threadId)

    function tintColor(name) {
        return name === "running" ? Theme.info : name === "failed" ? Theme.error
             : name === "completed" ? Theme.success : Theme.accent
    }

    background: Rectangle {
        radius: 8
        color: card.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10) : Theme.cardBackground
        border.width: 1
        border.color: card.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Theme.cardBorder
    }

    contentItem: Item {
        implicitHeight: column.implicitHeight
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8

            RowLayout {
                spacing: 6
                PlainLabel {
                    Layout.fillWidth: true
                    text: card.title
                    elide: Text.ElideRight
                    font: Theme.subheadline
                    color: Qt.rgba(1, 1, 1, card.isSelected ? 0.95 : 0.7)
                }
                Spinner { visible: card.mark === "spinner"; size: 10 }
                Rectangle {
                    visible: card.mark === "running"
                    width: 6; height: 6; radius: 3
                    color: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.5)
                }
                Icon { visible: card.mark === "failed"; name: "exclamationmark.circle.fill"; size: 10; color: Theme.error }
                Icon { visible: card.mark === "completed"; name: "checkmark.circle.fill"; size: 10; color: Theme.success }
            }
            ThreadProgress {
                Layout.fillWidth: true
                visible: card.hasStepFraction
                fraction: card.stepFraction
                tint: card.tintColor(card.progressTint)
            }
            PlainLabel {
                Layout.fillWidth: true
                visible: card.hasActivityLine
                text: card.activityLine
                elide: Text.ElideRight
                font.family: "monospace"
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, card.isSelected ? 0.7 : 0.45)
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    PopupOnDemand {
        id: menu
        sourceComponent: Component {
            Menu {
                parent: card
                SidebarMenuItem { text: "Archive Thread"; iconName: "archivebox"; onTriggered: card.archiveRequested(card.threadId) }
                MenuSeparator {}
                SidebarMenuItem {
                    text: "Delete Permanently"
                    iconName: "trash"
                    destructive: true
                    onTriggered: card.deleteRequested(card.threadId)
                }
            }
        }
    }
}
