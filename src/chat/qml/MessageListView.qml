import QtQuick
import QtQuick.Controls.Basic as Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// The active thread's messages from the chat view model `chat`, newest at the
// bottom: the list opens a thread at its newest row and keeps that row in view
// while the user has not scrolled away.
Item {
    id: root

    property var chat
    property bool showCompletionPulse: false
    readonly property alias listView: list
    readonly property alias messageModel: rows
    readonly property alias partModel: parts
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

    // Oldest first: the newest message is the last one.
    ChatMessageListModel {
        id: rows
        chat: root.chat || null
    }
    // The list lays messages out a piece at a time: a long answer is many
    // short rows, of which it builds those in view.
    MessagePartListModel {
        id: parts
        source: rows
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
            // What failed, in the words of the failure (a folder the tool
            // cannot enter, a message too long to send).
            PlainLabel {
                objectName: "bannerText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - dismiss.width - 16
                text: (root.chat && root.chat.errorText) || qsTr("Not connected")
                font: Theme.caption
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            PlainButton {
                id: dismiss
                objectName: "bannerDismiss"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Dismiss")
                textColor: Theme.accent
                font: Theme.caption
                onClicked: root.chat.dismissError()
            }
        }
    }

    // Conversations that cannot be written: said once, until writing works again.
    Rectangle {
        id: saveBanner
        objectName: "saveProblemBanner"
        visible: !!root.chat && root.chat.saveProblemText.length > 0
        anchors.top: banner.bottom
        width: parent.width
        height: visible ? saveRow.implicitHeight + 8 : 0
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.15)

        Row {
            id: saveRow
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
                objectName: "saveProblemText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - trySaving.width - 16
                text: root.chat ? root.chat.saveProblemText : ""
                font: Theme.caption
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
            PlainButton {
                id: trySaving
                objectName: "saveProblemAction"
                anchors.verticalCenter: parent.verticalCenter
                text: root.chat ? root.chat.saveProblemAction : qsTr("Try Again")
                textColor: Theme.accent
                font: Theme.caption
                onClicked: root.chat.retrySaving()
            }
        }
    }

    // What the app could not do for the user (its bridge, its shortcuts):
    // said here, where it shows on any desktop, with or without a tray.
    Rectangle {
        id: noticeBanner
        objectName: "noticeBanner"
        visible: !!root.chat && root.chat.noticeText.length > 0
        anchors.top: saveBanner.bottom
        width: parent.width
        height: visible ? noticeRow.implicitHeight + 8 : 0
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.15)

        Row {
            id: noticeRow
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
                objectName: "noticeText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 12 - dismissNotice.width - 16
                text: root.chat ? root.chat.noticeText : ""
                font: Theme.caption
                wrapMode: Text.Wrap
                maximumLineCount: 8
                elide: Text.ElideRight
            }
            PlainButton {
                id: dismissNotice
                objectName: "noticeDismiss"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Dismiss")
                textColor: Theme.accent
                font: Theme.caption
                onClicked: root.chat.dismissNotice()
            }
        }
    }

    ListView {
        id: list
        anchors.top: noticeBanner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: parts
        // Laid out from the top down, so a row whose height settles after it
        // is made (wrapped text, tables, code) only moves the rows below it.
        // Laid out from the bottom up, the view moves its lowest built row by
        // each change of that row's height: a row made at the lower edge that
        // settled shorter was moved out of view, released and made again,
        // within one layout and for ever.
        // Each piece carries the space under it.
        spacing: 0
        topMargin: 16
        // The newest message's footer carries 8 more.
        bottomMargin: 8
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
        readonly property bool userMoves: moving || scrollBar.pressed || wheelGlide.running
        readonly property real topY: originY - topMargin
        readonly property real bottomY: Math.max(topY, originY + contentHeight + bottomMargin - height)

        // The newest row sits at the bottom, above the list's bottom margin.
        // Rows that arrive while the user reads older ones come below them and
        // leave the rows in view where they are.
        function keepNewestInView() {
            if (followsNewest && !userMoves && count > 0)
                contentY = originY + contentHeight + bottomMargin - height
        }
        onMovementEnded: followsNewest = atYEnd

        // A wheel turn moves the list a fixed step, eased, and stops there. A
        // flick's momentum is not used: over rows whose heights the list only
        // estimates, the list keeps correcting a flick near its end and can
        // stay in motion for seconds.
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => list.glideByWheel(event.angleDelta.y, event.pixelDelta.y)
        }
        NumberAnimation {
            id: wheelGlide
            target: list
            property: "contentY"
            duration: 120
            easing.type: Easing.OutCubic
            // The list's end when the glide began: rows may arrive during it.
            property real bottomAtStart
            onFinished: list.settleAfterWheel()
        }
        function glideByWheel(angleDelta, pixelDelta) {
            const from = wheelGlide.running ? wheelGlide.to : contentY
            followsNewest = false
            wheelGlide.stop()
            wheelGlide.from = contentY
            wheelGlide.to = WheelSteps.scrolledTo(from, angleDelta, pixelDelta, topY, bottomY)
            wheelGlide.bottomAtStart = bottomY
            wheelGlide.start()
        }
        // The ends were estimated when the glide began: back within them, and
        // following the newest row again when the wheel brought the list to it,
        // also when rows arrived during the glide and moved the end on.
        function settleAfterWheel() {
            followsNewest = WheelSteps.followsAfterGlide(contentY, wheelGlide.to, wheelGlide.bottomAtStart, bottomY)
            if (followsNewest)
                keepNewestInView()
            else if (contentY < topY)
                contentY = topY
        }
        // Once the layout has run (rows arrived, an answer streamed, the panel
        // resized): rows shorter than the list sit at its bottom, above the
        // input, and the view goes back to the newest row. The margin is set
        // here, not bound: the list's estimate of its content height follows
        // the margin within a layout.
        function settleLayout() {
            topMargin = Math.max(16, height - contentHeight - bottomMargin)
            keepNewestInView()
        }
        onCountChanged: Qt.callLater(settleLayout)
        onContentHeightChanged: Qt.callLater(settleLayout)
        onOriginYChanged: Qt.callLater(settleLayout)
        onHeightChanged: Qt.callLater(settleLayout)
        Connections {
            target: rows
            function onRowsReplaced() {
                wheelGlide.stop()
                list.followsNewest = true
                Qt.callLater(list.settleLayout)
                // Another thread shows and every row is built anew: the renderer
                // lets go of what it keeps for the rows gone (pipelines, vertex
                // buffers), which it would otherwise keep for as long as the
                // window lives, so a day of moving between threads only grows.
                if (root.Window.window)
                    root.Window.window.releaseResources()
            }
        }

        // The message under the pointer, for its footer's Quote and Copy.
        property string hoveredPartId
        property string hoveredMessageId
        function notePointer(piece) {
            if (piece.isHovered) {
                hoveredPartId = piece.partId
                hoveredMessageId = piece.messageId
            } else if (hoveredPartId === piece.partId) {
                hoveredPartId = ""
                hoveredMessageId = ""
            }
        }

        delegate: MessagePartView {
            x: 16
            width: list.width - 32
            hoveredMessageId: list.hoveredMessageId
            onIsHoveredChanged: list.notePointer(this)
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
