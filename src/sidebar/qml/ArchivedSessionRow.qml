import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One archived thread: title, date and agent; a click shows its summary; its
// menu restores or deletes it.
ColumnLayout {
    id: archivedRow
    objectName: "archivedChatRow"

    required property string sessionId
    required property string title
    required property string dateText
    required property string agentLabel
    required property bool hasSummary
    required property string summary
    required property bool isAgentMissing

    property bool showSummary: false

    signal restoreRequested(string sessionId)
    signal deleteRequested(string sessionId)

    readonly property alias menu: menu

    spacing: 4

    PlainButton {
        id: button
        Layout.fillWidth: true
        implicitHeight: labels.implicitHeight + 12
        fill: archivedRow.showSummary ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        // Up and Down reach it among the sidebar's rows.
        readonly property bool isRow: true
        onClicked: archivedRow.showSummary = !archivedRow.showSummary

        contentItem: ColumnLayout {
            id: labels
            spacing: 2
            RowLayout {
                PlainLabel {
                    Layout.fillWidth: true
                    text: archivedRow.title
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.95)
                }
                PlainLabel { text: archivedRow.dateText; font.pixelSize: 9; color: Qt.rgba(1, 1, 1, 0.45) }
            }
            RowLayout {
                visible: archivedRow.agentLabel.length > 0
                spacing: 4
                PlainLabel {
                    text: archivedRow.agentLabel
                    font.pixelSize: 8
                    font.weight: Font.Black
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.7)
                }
                PlainLabel {
                    objectName: "agentMissingLabel"
                    visible: archivedRow.isAgentMissing
                    text: "agent not found"
                    font.pixelSize: 8
                    color: Theme.warning
                }
            }
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: menu.popup()
        }
    }

    PlainLabel {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.bottomMargin: 8
        visible: opacity > 0
        opacity: archivedRow.showSummary && archivedRow.hasSummary ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        text: archivedRow.summary
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: Qt.rgba(1, 1, 1, 0.7)
    }

    Menu {
        id: menu
        SidebarMenuItem {
            text: "Restore to Active"
            iconName: "arrow.up.bin"
            onTriggered: archivedRow.restoreRequested(archivedRow.sessionId)
        }
        MenuSeparator {}
        SidebarMenuItem {
            text: "Delete Permanently"
            iconName: "trash"
            destructive: true
            onTriggered: archivedRow.deleteRequested(archivedRow.sessionId)
        }
    }
}
