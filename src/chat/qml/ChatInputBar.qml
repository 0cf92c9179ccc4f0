import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Speech

// The input at the bottom of the chat: the resume picker or the slash popover,
// the chips, then the mode and model badges, the growing text field and the
// send or stop button. Files and images dropped on it are attached.
Item {
    id: bar

    property var chat
    property var controller
    readonly property alias field: field
    readonly property alias slashPopover: slashPopover
    readonly property alias resumePicker: resumePicker
    readonly property alias sendButton: sendButton
    readonly property alias stopButton: stopButton
    readonly property alias chipsRow: chipsRow
    readonly property alias dropArea: dropArea
    readonly property alias inputMenu: inputMenu
    readonly property alias voiceRing: voiceRing
    // The most a popover may take: the chat gives it the room above the input
    // that a few lines of messages leave.
    property real popoverRoom: 300
    readonly property bool showsPopover: resumePicker.visible || slashPopover.visible

    function focusField() { field.forceActiveFocus() }
    // An explicit paste: a picture on the clipboard is attached, very long
    // text becomes a clip, anything else goes into the field.
    function pasteIntoField() {
        if (!bar.controller.handlePasteKey())
            field.paste()
    }

    implicitHeight: layout.implicitHeight

    DropArea {
        id: dropArea
        anchors.fill: parent
        onEntered: bar.controller.isDropTargeted = true
        onExited: bar.controller.isDropTargeted = false
        onDropped: (drop) => {
            const images = {}
            for (const type of bar.controller.dropImageTypes(drop.formats))
                images[type] = drop.getDataAsArrayBuffer(type)
            bar.controller.handleDropped(drop.urls, images)
            drop.accept(Qt.CopyAction)
        }
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        PopoverList {
            id: resumePicker
            objectName: "resumePicker"
            visible: bar.chat ? bar.chat.showResumeSessionPicker : false
            model: bar.controller.resumeRows
            currentIndex: bar.chat ? bar.chat.resumeSelectedIndex : -1
            focus: false
            maximumHeight: Math.min(300, bar.popoverRoom)
            Layout.fillWidth: true
            Layout.preferredHeight: count > 0 ? implicitHeight : emptyLabel.implicitHeight + 32
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            onActivated: (index) => bar.controller.chooseResumeSession(index)
            rowDelegate: Component {
                ResumeSessionRow {
                    width: ListView.view.width
                    title: model.title
                    agent: model.tag
                    age: model.subtitle
                    count: model.badge
                    onClicked: resumePicker.activated(index)
                }
            }

            PlainLabel {
                id: emptyLabel
                objectName: "noPastThreads"
                anchors.centerIn: parent
                visible: resumePicker.count === 0
                text: "No past threads found"
                font: Theme.caption
                color: Theme.textTertiary
            }
        }

        PopoverList {
            id: slashPopover
            objectName: "slashPopover"
            visible: bar.controller.showsSlashPopover
            model: bar.controller.slashRows
            currentIndex: bar.chat ? bar.chat.slashSelectedIndex : -1
            focus: false
            maximumHeight: Math.min(300, bar.popoverRoom)
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            onActivated: (index) => bar.controller.chooseSlashCommand(index)
        }

        ListView {
            id: chipsRow
            objectName: "chipsRow"
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: 4
            model: bar.controller.chips
            interactive: contentWidth > width
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 2
            delegate: InputChipView {
                required property int index
                required property string kind
                required property string label
                required property url imageUrl
                chipKind: kind
                chipLabel: label
                thumbnail: imageUrl
                onRemoveRequested: bar.controller.removeChip(index)
            }
        }

        ContentOnDemand {
            id: dictationIndicator
            objectName: "dictationIndicator"
            shown: bar.controller.isVoiceCaptureActive
            Layout.fillWidth: true
            Layout.margins: 16
            sourceComponent: Component {
                RecordingIndicatorView {
                    volatileText: bar.controller.voiceCaptureText
                    onCancelRequested: bar.controller.cancelVoiceCapture()
                }
            }
        }

        RowLayout {
            id: inputRow
            visible: !bar.controller.isVoiceCaptureActive
            spacing: 8
            Layout.fillWidth: true
            Layout.margins: 16

            PlainButton {
                objectName: "modeBadge"
                visible: bar.controller.modeBadgeText.length > 0
                text: bar.controller.modeBadgeText
                font: Theme.caption2
                textColor: "white"
                fill: bar.controller.modeBadgeIsLoop ? "orange" : Theme.accent
                radius: 4
                leftPadding: 6; rightPadding: 6; topPadding: 3; bottomPadding: 3
                toolTipText: "Shift+Tab to cycle modes"
                onClicked: bar.controller.cycleMode()
            }

            PlainButton {
                objectName: "modelBadge"
                visible: bar.controller.modelBadgeText.length > 0
                text: bar.controller.modelBadgeText
                font: Theme.caption2
                textColor: "white"
                fill: Qt.rgba(0.69, 0.32, 0.87, 0.8)
                radius: 4
                leftPadding: 6; rightPadding: 6; topPadding: 3; bottomPadding: 3
                toolTipText: "/model to cycle, /fast to toggle Sonnet"
                onClicked: bar.controller.cycleModel()
            }

            Rectangle {
                id: fieldFrame
                Layout.fillWidth: true
                readonly property real lineHeight: fontMetrics.lineSpacing
                implicitHeight: Math.min(Math.max(field.contentHeight, lineHeight * 2), lineHeight * 20) + 16
                radius: 8
                color: Theme.surfaceBackground
                border.width: bar.controller.isDropTargeted ? 1.5 : 1
                border.color: bar.controller.isDropTargeted ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
                                                            : Theme.accentBorder
                Behavior on border.width { NumberAnimation { duration: 150 } }

                FontMetrics { id: fontMetrics; font: field.font }

                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 8
                    TextArea {
                        id: field
                        objectName: "inputField"
                        padding: 0
                        background: null
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        // The input menu takes the focus; its Cut and Copy act on the selection kept here.
                        persistentSelection: true
                        color: Qt.rgba(1, 1, 1, 0.95)
                        placeholderText: bar.controller.placeholderText
                        placeholderTextColor: Theme.textTertiary
                        font: Theme.body
                        Component.onCompleted: text = bar.chat ? bar.chat.inputText : ""
                        onTextChanged: bar.controller.handleInputTextChange(text)
                        Keys.onPressed: (event) => {
                            if (event.matches(StandardKey.Paste)) {
                                event.accepted = bar.controller.handlePasteKey()
                                return
                            }
                            event.accepted = bar.controller.handleInputKey(event.key, event.modifiers)
                        }

                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: (point) => {
                                field.forceActiveFocus()
                                inputMenu.pressedAt = point.position
                                inputMenu.open()
                            }
                        }

                        Menu {
                            id: inputMenu
                            objectName: "inputMenu"
                            // Where the field was pressed, in the field.
                            property point pressedAt
                            // At the pressed point, or above or left of it where the
                            // window has no room; placed as it shows and as it grows.
                            readonly property point placed: visible ? placement() : Qt.point(0, 0)
                            x: placed.x
                            y: placed.y
                            margins: Theme.spacingSmall
                            function placement() {
                                const window = field.Window.window
                                if (!window)
                                    return pressedAt
                                const at = MenuPlacement.place(field.mapToItem(null, pressedAt),
                                                               Qt.size(implicitWidth, implicitHeight),
                                                               Qt.size(window.width, window.height), margins)
                                return field.mapFromItem(null, at)
                            }
                            MenuItem {
                                objectName: "cutItem"
                                text: "Cut"
                                enabled: field.selectedText.length > 0
                                onTriggered: field.cut()
                            }
                            MenuItem {
                                objectName: "copyItem"
                                text: "Copy"
                                enabled: field.selectedText.length > 0
                                onTriggered: field.copy()
                            }
                            MenuItem {
                                objectName: "pasteItem"
                                text: "Paste"
                                onTriggered: bar.pasteIntoField()
                            }
                            MenuSeparator {}
                            MenuItem {
                                objectName: "selectAllItem"
                                text: "Select All"
                                enabled: field.length > 0
                                onTriggered: field.selectAll()
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "dropHighlight"
                    anchors.fill: parent
                    radius: 8
                    visible: bar.controller.isDropTargeted
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon { name: "arrow.down.doc"; color: Theme.accent; size: Theme.iconMedium; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel { text: "Drop files here"; font: Theme.subheadline; color: Qt.rgba(1, 1, 1, 0.7) }
                    }
                }
            }

            PlainButton {
                id: stopButton
                objectName: "stopButton"
                visible: bar.chat ? bar.chat.isProcessing : false
                iconName: "stop.circle.fill"
                iconSize: 22
                iconColor: Theme.styleAccent
                toolTipText: "Stop agent (Esc)"
                onClicked: bar.controller.stop()
            }

            PlainButton {
                id: sendButton
                objectName: "sendButton"
                visible: !stopButton.visible
                enabled: bar.controller.canSend
                iconName: "arrow.up.circle.fill"
                iconSize: 22
                iconColor: bar.controller.canSend ? Theme.accent : Theme.textTertiary
                toolTipText: "Send (Return)"
                onClicked: bar.controller.sendFromButton()
            }
        }
    }

    // While dictation listens, an accent ring frames the input row: 16 in from
    // the sides, 8 out from the row above and below.
    Rectangle {
        id: voiceRing
        objectName: "voiceRing"
        readonly property Item framed: dictationIndicator.visible ? dictationIndicator : inputRow
        x: 16
        y: layout.y + framed.y - 8
        width: Math.max(0, bar.width - 32)
        height: framed.height + 16
        radius: 8
        color: "transparent"
        border.width: 1.5
        border.color: Theme.accent
        opacity: bar.controller.isVoiceCaptureActive ? 0.5 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }

    Connections {
        target: bar.chat
        ignoreUnknownSignals: true
        // The field's own edits come back here unchanged: only a text set
        // from outside (a restore, a clear, a completion) moves the caret.
        function onInputTextChanged() {
            if (field.text === bar.chat.inputText)
                return
            field.text = bar.chat.inputText
            field.cursorPosition = field.length
        }
    }
    Connections {
        target: bar.controller
        function onFieldTextRestored(text) {
            field.text = text
            field.cursorPosition = field.length
        }
        function onFocusNextRequested() {
            const next = field.nextItemInFocusChain(true)
            if (next && next !== field)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
