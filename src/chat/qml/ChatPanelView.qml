import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat
import Velmo.Provisioning
import Velmo.Organization

// The chat column over the app-wide chat view model `chat`: the message list,
// the meeting bars, the activity line and the input, with the agent's
// questions laid over its lower edge and the MCP-conflict alert.
FocusScope {
    id: root

    property var chat
    // The active workspace's session manager: the agent browser and the
    // active agent's header read it; without one neither is shown.
    property QtObject sessionManager: null
    readonly property alias controller: controller
    readonly property alias inputBar: inputBar
    // Null until first shown.
    readonly property alias questionsOverlay: questionsOverlay.item
    readonly property alias mcpAlert: mcpAlert.item
    readonly property alias agentBrowser: agentBrowser
    readonly property alias activeAgentHeader: activeAgentHeader
    readonly property alias messageList: messageList
    readonly property alias lowerSection: lowerSection

    // The messages keep a few lines in any panel; the input shows whole.
    readonly property real minimumMessagesHeight: 140
    // The least height that shows the header, those lines and the input: the
    // panel that hosts the chat gives it at least this much.
    readonly property real minimumHeight: headerHeight + minimumMessagesHeight + restingLowerHeight
    // The input and the bars around it as they stand without a popover. A
    // popover over the input takes its room from the messages, down to a line
    // or two, so neither the least height nor the popover's own room follows it.
    // It is taken once the lower section has laid itself out without one
    // (between two popovers the section still holds the first).
    property real restingLowerHeight: 0
    function takeRestingLowerHeight() {
        if (!inputBar.showsPopover)
            restingLowerHeight = lowerSection.implicitHeight
    }
    Component.onCompleted: takeRestingLowerHeight()
    Connections {
        target: lowerSection
        function onImplicitHeightChanged() { root.takeRestingLowerHeight() }
    }
    readonly property real messagesBesidePopover: 40
    readonly property real headerHeight: activeAgentHeader.visible ? activeAgentHeader.implicitHeight : 0
    // What is left for the agent browser (and its divider) once the rest has its room;
    // a browser without room for a department row gives way to the messages.
    readonly property real browserRoom: height - minimumHeight - 1

    ChatPanelController {
        id: controller
        chat: root.chat
        sessionManager: root.sessionManager
        onInputFocusRequested: inputBar.focusField()
    }

    // A short wait after the panel shows, then the input takes the keyboard.
    Timer {
        objectName: "shownFocusTimer"
        interval: 100
        running: true
        onTriggered: if (!controller.hasPendingQuestions) inputBar.focusField()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0
        focus: true
        // Under the blocking update screen nothing takes keys or clicks, so
        // typing there never reaches the input (nor sends on Return).
        enabled: controller.updateRequired === null
        Keys.onPressed: (event) => { event.accepted = controller.handlePanelKey(event.key, event.modifiers) }

        ActiveAgentHeaderView {
            id: activeAgentHeader
            objectName: "activeAgentHeader"
            model: controller.activeAgentHeader
            visible: controller.activeAgentHeader.isShown
            Layout.fillWidth: true
        }

        AgentBrowserView {
            id: agentBrowser
            objectName: "agentBrowser"
            browser: controller.agentBrowser
            visible: controller.agentBrowser.isShown && root.browserRoom >= 40
            Layout.fillWidth: true
            Layout.preferredHeight: agentBrowser.heightWithin(Math.min(220, root.browserRoom))
        }

        Divider {
            visible: agentBrowser.visible
            Layout.fillWidth: true
            color: Theme.subtleBorder
        }

        MessageListView {
            id: messageList
            chat: root.chat
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        // Below the messages: the bars, the activity line and the input, each at its own height.
        ColumnLayout {
            id: lowerSection
            spacing: 0
            Layout.fillWidth: true

            Divider { Layout.fillWidth: true; color: Theme.subtleBorder }

            ContentOnDemand {
                objectName: "meetingListenBar"
                shown: controller.meetingListenPending
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                sourceComponent: Component {
                    MeetingListenBar { controller: root.controller }
                }
            }

            ContentOnDemand {
                objectName: "meetingModeBar"
                shown: controller.isMeetingMode
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 16
                sourceComponent: Component {
                    MeetingModeBar { controller: root.controller }
                }
            }

            ContentOnDemand {
                shown: controller.showsStatusRow
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 16
                Layout.bottomMargin: 4
                sourceComponent: Component {
                    ProcessingStatusView {
                        objectName: "statusRow"
                        label: root.chat ? root.chat.activityText : ""
                        symbol: root.chat ? root.chat.activitySymbol : "circle"
                        description: root.chat ? root.chat.activityDescription : ""
                        stepKey: root.chat ? root.chat.activityStepKey : 0
                        // Kept once made: hidden between turns, it rests.
                        idle: !controller.showsStatusRow
                    }
                }
            }

            PlainLabel {
                objectName: "dropNotice"
                visible: controller.dropNotice.length > 0 && inputBar.visible
                text: controller.dropNotice
                font: Theme.caption
                color: Theme.warning
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
            }

            ChatInputBar {
                id: inputBar
                visible: controller.showsInputSection
                chat: root.chat
                controller: controller
                popoverRoom: Math.max(0, root.height - root.headerHeight - root.restingLowerHeight - root.messagesBesidePopover)
                enabled: !controller.hasPendingQuestions
                opacity: controller.hasPendingQuestions ? 0.3 : 1
                Layout.fillWidth: true
            }

            Rectangle {
                objectName: "noThreadHint"
                visible: !controller.showsInputSection
                Layout.fillWidth: true
                implicitHeight: hint.implicitHeight + 32
                color: Qt.rgba(0.078, 0.086, 0.118, 0.3)
                PlainLabel {
                    id: hint
                    anchors.centerIn: parent
                    text: "Select an agent or routine to start"
                    font: Theme.caption
                    color: Theme.textTertiary
                }
            }
        }
    }

    ContentOnDemand {
        id: questionsOverlay
        z: 10
        shown: controller.hasPendingQuestions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 0
        sourceComponent: Component {
            QuestionPagerView {
                questions: root.chat ? root.chat.pendingQuestions : []
                maxHeight: root.height
                onSubmitted: (answers) => controller.submitAnswers(answers)
                onDismissed: controller.dismissQuestions()
            }
        }
    }

    Loader {
        objectName: "updateBanner"
        active: controller.updateBanner !== null
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        z: 15
        sourceComponent: Component {
            UpdateAvailableBanner { model: controller.updateBanner }
        }
    }

    Loader {
        objectName: "updateRequired"
        active: controller.updateRequired !== null
        anchors.fill: parent
        z: 20
        onLoaded: item.forceActiveFocus()
        sourceComponent: Component {
            UpdateRequiredView { model: controller.updateRequired }
        }
    }

    ContentOnDemand {
        id: mcpAlert
        shown: controller.showsMCPConflictAlert
        sourceComponent: Component {
            Dialog {
                id: conflictDialog
                parent: root
                objectName: "mcpConflictAlert"
                title: "MCP Configuration Conflict"
                modal: true
                focus: true
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                visible: controller.showsMCPConflictAlert
                closePolicy: Popup.NoAutoClose
                // Modal: the keys stay in it, Merge (which keeps the project's
                // own servers) has the keyboard as it opens and Return presses
                // it. The question needs an answer: Escape leaves it open.
                SheetFocus { popup: conflictDialog; first: mergeMCPs }
                contentItem: PlainLabel {
                    text: controller.mcpConflictMessage
                    wrapMode: Text.Wrap
                }
                // The two long answers go one under the other where the
                // panel is too narrow for both side by side.
                footer: Flow {
                    objectName: "mcpConflictButtons"
                    padding: 12
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    PlainButton {
                        id: mergeMCPs
                        objectName: "mergeMCPsButton"
                        text: "Merge MCPs into project"
                        textColor: "white"
                        fill: Theme.accent
                        leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                        onClicked: controller.resolveMCPConflict(false)
                    }
                    PlainButton {
                        objectName: "velmoMCPsOnlyButton"
                        text: "Use Velmo's MCPs only"
                        fill: Theme.fill
                        leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                        onClicked: controller.resolveMCPConflict(true)
                    }
                }
            }
        }
    }
}
