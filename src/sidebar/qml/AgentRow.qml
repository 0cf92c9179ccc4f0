import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Sidebar

// One department agent: the main button opens its conversation, "+" a new
// thread; its menu sets the first contact and the number hotkey; its open
// threads are listed under it.
Rectangle {
    id: agentRow

    required property AgentRowModel row
    required property OrchestratorSidebar sidebar

    readonly property alias mainButton: mainButton
    readonly property alias newThreadButton: newThreadButton
    readonly property alias hotkeyField: hotkeyField
    readonly property alias menu: menu.item
    readonly property alias cards: cards

    implicitHeight: column.implicitHeight + 16
    radius: 10
    color: row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.06) : "transparent"
    border.width: 1.5
    border.color: row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4) : "transparent"
    Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4

        RowLayout {
            spacing: 4

            PlainButton {
                id: mainButton
                Layout.fillWidth: true
                implicitHeight: label.implicitHeight + 8
                fill: Qt.rgba(1, 1, 1, hovered ? 0.1 : 0.05)
                radius: 6
                // Up and Down reach it among the sidebar's rows.
                readonly property bool isRow: true
                onClicked: agentRow.row.open()

                contentItem: RowLayout {
                    id: label
                    spacing: 6
                    Icon { Layout.leftMargin: 12; name: "person.fill"; size: 10; color: Theme.accent }

                    // The hotkey field while recording, else the name group.
                    RowLayout {
                        visible: agentRow.row.isRecordingHotkey
                        Layout.fillWidth: true
                        Item {
                            id: hotkeyField
                            objectName: "hotkeyField"
                            implicitWidth: pressLabel.implicitWidth
                            implicitHeight: pressLabel.implicitHeight
                            Layout.fillWidth: true
                            focus: agentRow.row.isRecordingHotkey
                            Keys.onPressed: (event) => { event.accepted = agentRow.row.recordKey(event.key, event.text) }
                            PlainLabel { id: pressLabel; text: "Press 0-9"; font: Theme.subheadline; color: Theme.warning }
                        }
                        IconButton {
                            iconName: "xmark.circle.fill"
                            iconSize: 10
                            frameSize: 16
                            iconColor: Qt.rgba(1, 1, 1, 0.45)
                            onClicked: agentRow.row.stopRecordingHotkey()
                        }
                    }
                    RowLayout {
                        visible: !agentRow.row.isRecordingHotkey
                        Layout.fillWidth: true
                        spacing: 4
                        PlainLabel {
                            text: agentRow.row.name
                            elide: Text.ElideRight
                            font: Theme.subheadline
                            Layout.maximumWidth: 180
                        }
                        Icon { visible: agentRow.row.isFirstContact; name: "star.fill"; size: 8; color: "yellow" }
                        Rectangle {
                            objectName: "hotkeyBadge"
                            visible: agentRow.row.hotkeyBadge.length > 0
                            implicitWidth: badge.implicitWidth + 8
                            implicitHeight: badge.implicitHeight + 2
                            radius: 3
                            color: Qt.rgba(1, 1, 1, 0.1)
                            PlainLabel {
                                id: badge
                                anchors.centerIn: parent
                                text: agentRow.row.hotkeyBadge
                                font.pixelSize: 9
                                font.bold: true
                                font.family: "monospace"
                                color: Qt.rgba(1, 1, 1, 0.45)
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Spinner { Layout.rightMargin: 12; visible: agentRow.row.statusMark === "spinner"; size: 8 }
                    Rectangle {
                        Layout.rightMargin: 12
                        visible: agentRow.row.statusMark === "active"
                        width: 6; height: 6; radius: 3
                        color: Theme.success
                    }
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: menu.popup()
                }
            }

            SidebarIconButton {
                id: newThreadButton
                iconName: "plus"
                toolTipText: "New Thread"
                onClicked: agentRow.row.newThread()
            }
        }

        Repeater {
            id: cards
            model: agentRow.row.threads

            AgentExecutionInstanceCard {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 8
                onSelected: (threadId) => agentRow.sidebar.selectThread(threadId)
                onArchiveRequested: (threadId) => agentRow.sidebar.archiveThread(threadId)
                onDeleteRequested: (threadId) => agentRow.sidebar.deleteThread(threadId)
            }
        }
    }

    PopupOnDemand {
        id: menu
        sourceComponent: Component {
            Menu {
                parent: agentRow
                SidebarMenuItem {
                    text: agentRow.row.firstContactActionText
                    iconName: agentRow.row.firstContactActionIcon
                    destructive: agentRow.row.isFirstContact
                    onTriggered: agentRow.row.toggleFirstContact()
                }
                MenuSeparator {}
                SidebarMenuItem {
                    text: agentRow.row.hotkeyActionText
                    iconName: agentRow.row.hotkeyActionIcon
                    destructive: agentRow.row.hotkeyBadge.length > 0
                    onTriggered: agentRow.row.hotkeyAction()
                }
            }
        }
    }

    Connections {
        target: agentRow.row
        function onRecordingChanged() {
            if (agentRow.row.isRecordingHotkey)
                hotkeyField.forceActiveFocus()
        }
    }
}
