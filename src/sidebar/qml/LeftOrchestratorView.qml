import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Shell
import Velmo.Sidebar

// The chat panel's content: the workspace strip, the organization's agents
// and threads, the thread bar and the embedded chat below them.
Item {
    id: root

    required property OrchestratorSidebar sidebar
    // The embedded chat's view model, handed to the chat view as `chat`.
    property QtObject chat: sidebar.chat
    property url chatComponentUrl: "qrc:/qt/qml/Velmo/Chat/ChatPanelView.qml"

    readonly property alias workspaceStrip: workspaceStrip
    readonly property alias sidebarArea: sidebarArea
    readonly property alias departmentSections: departmentSections
    readonly property alias threadBar: threadBar
    readonly property alias chatLoader: chatLoader
    readonly property alias archivedSection: archivedSection
    readonly property alias recentSection: recentSection
    readonly property alias systemStrip: systemStrip
    // The least height the embedded chat asks for (0 for a chat view that does not say).
    readonly property real chatMinimumHeight: chatLoader.item && chatLoader.item.minimumHeight !== undefined
                                              ? chatLoader.item.minimumHeight : 0

    focus: true
    Keys.onPressed: (event) => { event.accepted = root.sidebar.handleKey(event.key, event.modifiers, event.nativeScanCode) }
    Component.onCompleted: root.sidebar.viewAppeared()
    onVisibleChanged: if (visible) root.sidebar.viewAppeared()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.panelBackground
        opacity: root.sidebar.backgroundOpacity(Theme.layoutStyle)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        WorkspaceStrip {
            id: workspaceStrip
            visible: root.sidebar.showsWorkspaceStrip
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            workspaceManager: root.sidebar.workspaceManager
        }
        Divider {
            visible: workspaceStrip.visible
            Layout.fillWidth: true
            color: Theme.subtleBorder
        }

        Flickable {
            id: sidebarArea
            // The sidebar takes its share of the panel, but never the room the
            // chat needs for its input and a few lines of messages; without
            // room for a row or two it gives way until the panel is taller.
            readonly property real room: root.height - threadBar.implicitHeight - 16 - root.chatMinimumHeight
                                         - (workspaceStrip.visible ? 49 : 0) - 1
            // Only a change of the share (the agent asking questions, or done
            // asking) eases; every other height is taken at once, so rows
            // that stand in the window are inside the area from the start
            // (easing from nothing as the panel came up left a row drawn
            // where a click still missed it).
            property real share: root.sidebar.heightShare
            Behavior on share { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            visible: !root.sidebar.isChatExpanded && room >= 60
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(content.implicitHeight + 32, root.height * share, room)
            contentHeight: content.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // The archived chats are the last section, below the fold of a long
            // sidebar: opened, they come into view (their header kept in view
            // when they are taller than the area), and so do rows that come
            // while they are open, until the user moves the list.
            property bool followsArchived: false
            function revealArchived() {
                const top = content.y + archivedSection.y
                const wanted = Math.min(top, top + archivedSection.height - height)
                if (wanted > contentY)
                    contentY = Math.min(wanted, Math.max(0, contentHeight - height))
            }
            onContentHeightChanged: if (followsArchived) revealArchived()
            onHeightChanged: if (followsArchived) revealArchived()
            onMovementStarted: followsArchived = false
            Connections {
                target: archivedSection
                function onIsExpandedChanged() {
                    sidebarArea.followsArchived = archivedSection.isExpanded
                    if (archivedSection.isExpanded)
                        Qt.callLater(sidebarArea.revealArchived)
                }
            }

            // Brings a row the keys reached into the area.
            function reveal(item) {
                const top = item.mapToItem(content, 0, 0).y + content.y
                if (top < contentY)
                    contentY = Math.max(0, top - 8)
                else if (top + item.height > contentY + height)
                    contentY = Math.min(Math.max(0, contentHeight - height), top + item.height - height + 8)
            }

            ColumnLayout {
                id: content
                y: 16
                width: sidebarArea.width
                spacing: 12

                // Up and Down go from row to row (threads, agents, archived
                // chats) and stop at either end; Return opens the row.
                Keys.onPressed: (event) => {
                    const action = RowKeys.action(event.key, event.modifiers)
                    event.accepted = (action === RowKeys.Up || action === RowKeys.Down)
                                     && content.focusRow(action === RowKeys.Down)
                }
                function focusRow(forward) {
                    const from = root.Window.activeFocusItem
                    if (!from)
                        return false
                    const fromY = from.mapToItem(content, 0, 0).y
                    for (let item = from.nextItemInFocusChain(forward); item && item !== from;
                         item = item.nextItemInFocusChain(forward)) {
                        if (item.isRow !== true || !content.holds(item))
                            continue
                        const y = item.mapToItem(content, 0, 0).y
                        if (forward ? y <= fromY : y >= fromY)
                            return true
                        item.forceActiveFocus(Qt.TabFocusReason)
                        sidebarArea.reveal(item)
                        return true
                    }
                    return true
                }
                function holds(item) {
                    for (let up = item; up; up = up.parent)
                        if (up === content)
                            return true
                    return false
                }

                SidebarHeader {
                    sidebar: root.sidebar
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                }
                SystemAgentsStrip { id: systemStrip; sidebar: root.sidebar; Layout.fillWidth: true }
                RecentThreadsSection { id: recentSection; sidebar: root.sidebar; Layout.fillWidth: true }
                Repeater {
                    id: departmentSections
                    model: root.sidebar.departments
                    DepartmentSection {
                        Layout.fillWidth: true
                        sidebar: root.sidebar
                    }
                }
                PlainLabel {
                    objectName: "noOrganizationLabel"
                    visible: !root.sidebar.hasOrganization
                    leftPadding: 16
                    rightPadding: 16
                    text: "No organization loaded"
                    font: Theme.caption
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
                Divider { Layout.fillWidth: true; color: Theme.subtleBorder }
                ArchivedChatsSection { id: archivedSection; sidebar: root.sidebar; Layout.fillWidth: true }
            }
        }
        Divider {
            visible: sidebarArea.visible
            Layout.fillWidth: true
            color: Theme.subtleBorder
        }

        ThreadBar {
            id: threadBar
            sidebar: root.sidebar
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 4
        }

        Loader {
            id: chatLoader
            Layout.fillWidth: true
            Layout.fillHeight: true
            Component.onCompleted: setSource(root.chatComponentUrl, { chat: root.chat })
        }
        // The chat view's agent browser and header follow the active workspace.
        Binding {
            target: chatLoader.item
            property: "sessionManager"
            value: root.sidebar.sessionManager
            when: chatLoader.item !== null && chatLoader.item.hasOwnProperty("sessionManager")
        }
    }
}
