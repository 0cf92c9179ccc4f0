import QtQuick
import QtQuick.Controls.Basic as Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// The active thread's messages from the chat view model `chat`, newest at the
// bottom: the list is laid out from the bottom up, opens a thread at its newest
// row and keeps that row in view while the user has not scrolled away.
Item {
    id: root

    property var chat
    property bool showCompletionPulse: false
    readonly property alias listView: list
    readonly property alias messageModel: rows
    readonly property alias emptyState: emptyState
    readonly property bool showsBanner: !!root.chat && root.chat.hasError
    readonly property bool processing: !!root.chat && root.chat.isProcessing

    // Each end of a turn pulses once; resets are never cancelled, the first one ends it.
    onProcessingChanged: {
        if (processing)
            return
        showCompletionPulse = true
        pulseReset.createObject(root)
    }

    Component {
        id: pulseReset
        Timer {
            interval: 600
            running: true
            onTriggered: {
                root.showCompletionPulse = false
                destroy()
            }
        }
    }

    ChatMessageListModel {
        id: rows
        newestFirst: true
        chat: root.chat || null
    }

    Rectangle {
        id: banner
        visible: root.showsBanner
        width: parent.width
        height: visible ? bannerRow.implicitHeight + 8 : 0
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.15)

        Row {
            id: bannerRow
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle.fill"
                color: Theme.warning
                size: 12
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - retry.width - 16
                text: qsTr("Not connected")
                font: Theme.caption
            }
            PlainButton {
                id: retry
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Retry")
                textColor: Theme.accent
                font: Theme.caption
                onClicked: root.chat.retryConnection()
            }
        }
    }

    ListView {
        id: list
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: rows
        verticalLayoutDirection: ListView.BottomToTop
        spacing: 8
        topMargin: 16
        bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A list view's hidden highlight glides after its current row at a
        // slow pace whenever that row's height settles, and keeps the window
        // drawing for many seconds at a time: it stays put here.
        highlightFollowsCurrentItem: false
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            id: scrollBar
            onPressedChanged: if (!pressed) list.followsNewest = list.atYEnd
        }

        // The newest row stays in view while the user is at it: from the start,
        // whenever a thread is opened and once the user scrolls back to it. A
        // scroll away (wheel, drag, scroll bar) leaves the view where it is.
        property bool followsNewest: true
        readonly property bool userMoves: moving || scrollBar.pressed

        // The newest row sits at the bottom, above the list's bottom margin.
        function keepNewestInView() {
            if (followsNewest && !userMoves && count > 0)
                contentY = originY + contentHeight + bottomMargin - height
        }
        onMovementEnded: followsNewest = atYEnd
        // Rows arrive, an answer streams or the panel resizes: the view goes
        // back to the newest row once the layout has run.
        onCountChanged: Qt.callLater(keepNewestInView)
        onContentHeightChanged: Qt.callLater(keepNewestInView)
        onHeightChanged: Qt.callLater(keepNewestInView)
        Connections {
            target: rows
            function onRowsReplaced() {
                list.followsNewest = true
                Qt.callLater(list.keepNewestInView)
            }
            function onRowsAboutToBeInserted() { list.holdPlace() }
            function onRowsInserted() { list.restorePlace() }
        }

        // Rows that arrive while the user reads older ones leave those where
        // they are: the row at the middle of the view is put back in its place.
        property var heldPlace: null
        function holdPlace() {
            const row = followsNewest ? null : itemAt(width / 2, contentY + height / 2)
            heldPlace = row ? { row: row, y: row.mapToItem(list, 0, 0).y } : null
        }
        function restorePlace() {
            const place = heldPlace
            heldPlace = null
            if (!place)
                return
            forceLayout()
            if (place.row && place.row.parent === contentItem)
                contentY += place.row.mapToItem(list, 0, 0).y - place.y
        }

        delegate: Column {
            id: row
            required property string messageId
            required property string kind
            required property var bubble
            required property var toolGroup
            required property var turnFiles
            required property string changedFilesText
            required property bool showsAnalysisButton

            x: 16
            width: list.width - 32
            spacing: 4

            Loader {
                width: parent.width
                sourceComponent: row.kind === "single" ? bubbleView : groupView
            }
            ChangedFilesSummaryView {
                visible: row.kind === "single" && row.turnFiles.length > 0
                width: Math.min(parent.width - 60, 420)
                files: row.turnFiles
                title: row.changedFilesText
            }

            Component {
                id: bubbleView
                RichMessageBubble {
                    message: row.bubble || ({})
                }
            }
            Component {
                id: groupView
                CompactedToolMessagesView {
                    toolGroup: row.toolGroup || ({})
                    showsAnalysisButton: row.showsAnalysisButton
                }
            }
        }
    }

    Column {
        id: emptyState
        visible: rows.count === 0
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        spacing: 16
        readonly property bool hasOrganization: !!root.chat && root.chat.hasOrganization

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: emptyState.hasOrganization ? "person.circle" : "bubble.left.and.bubble.right"
            color: Theme.textTertiary
            size: 40
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: emptyState.hasOrganization ? qsTr("Agent Chat") : qsTr("Start a conversation")
            font: Theme.headline
        }
        PlainLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: emptyState.hasOrganization
                  ? qsTr("Select an agent from the list above, then start a conversation.")
                  : qsTr("Ask Claude about your ideas, get suggestions, or brainstorm together.")
            font: Theme.subheadline
            color: Theme.textSecondary
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.06)
        opacity: root.showCompletionPulse ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
}
