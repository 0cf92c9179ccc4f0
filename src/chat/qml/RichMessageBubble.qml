import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Rendering
import Velmo.Chat

// One message: its tool calls, then its text, code and images (or the voice
// card), the analysis button and a footer with time, cost, status and the
// hover actions Quote and Copy. User messages sit at the right.
Item {
    id: bubble

    property var message: ({})
    readonly property bool isUser: message.isUser === true
    readonly property bool isHovered: hover.hovered
    readonly property var blocks: message.blocks || []
    readonly property real maxWidth: Math.max(0, width - 60)
    readonly property alias copyButton: copyButton
    readonly property alias quoteButton: quoteButton
    // Null for a message without tool calls.
    readonly property alias toolCalls: toolCalls.item

    implicitHeight: column.implicitHeight

    HoverHandler { id: hover }

    Column {
        id: column
        width: bubble.maxWidth
        x: bubble.isUser ? bubble.width - width : 0
        spacing: 4

        // The tool calls, the voice card and the analysis button are made
        // only for the messages that show them.
        ContentOnDemand {
            id: toolCalls
            shown: bubble.message.hasToolCalls === true
            width: parent.width
            sourceComponent: Component {
                CollapsibleToolCalls { toolGroup: bubble.message.toolGroup || ({}) }
            }
        }

        ContentOnDemand {
            shown: bubble.message.isAudio === true
            x: bubble.isUser ? parent.width - width : 0
            sourceComponent: Component {
                AudioMessageBubble { audio: bubble.message.audio || ({}) }
            }
        }

        // Indexed rather than rebuilt: a streaming text updates its block in place.
        Repeater {
            model: bubble.blocks.length

            Loader {
                id: blockLoader
                required property int index
                readonly property var block: bubble.blocks[index] || ({})
                width: item && block.kind === "image" ? item.implicitWidth : column.width
                x: bubble.isUser ? column.width - width : 0
                sourceComponent: block.kind === "code" ? codeBlock : block.kind === "image" ? imageBlock : textBlock

                Component {
                    id: textBlock
                    Rectangle {
                        readonly property string text: blockLoader.block.text || ""
                        readonly property bool streaming: blockLoader.block.isStreaming === true
                        // Short texts hug their words; a long one takes the column (and is not measured).
                        readonly property bool isLong: text.length > 400
                        width: isLong ? column.width : Math.min(column.width, measure.implicitWidth + 20)
                        x: bubble.isUser ? column.width - width : 0
                        implicitHeight: (text.length > 0 ? markdown.implicitHeight : 16) + 16
                        radius: 12
                        color: bubble.isUser ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                                             : Theme.elevatedBackground

                        PlainLabel {
                            id: measure
                            visible: false
                            text: parent.isLong ? "" : parent.text
                            font: Theme.body
                        }
                        MarkdownTextView {
                            id: markdown
                            x: 8
                            y: 8
                            width: parent.width - 16
                            visible: parent.text.length > 0
                            text: parent.text
                            isStreaming: parent.streaming
                        }
                        StreamingCursor {
                            x: 8
                            y: 8
                            visible: parent.text.length === 0 && parent.streaming
                        }
                    }
                }
                Component {
                    id: codeBlock
                    CodeBlockView {
                        code: blockLoader.block.code || ""
                        language: blockLoader.block.language || ""
                        isStreaming: blockLoader.block.isStreaming === true
                        maxContentHeight: 400
                    }
                }
                Component {
                    id: imageBlock
                    MessageImageView {
                        source: blockLoader.block.source || ""
                        filename: blockLoader.block.filename || ""
                    }
                }
            }
        }

        ContentOnDemand {
            shown: bubble.message.showsAnalysisButton === true
            x: bubble.isUser ? parent.width - width : 0
            sourceComponent: Component {
                AnalysisPanelButton {}
            }
        }

        Row {
            id: footer
            x: bubble.isUser ? parent.width - width : 0
            spacing: 8
            layoutDirection: bubble.isUser ? Qt.RightToLeft : Qt.LeftToRight

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                layoutDirection: Qt.LeftToRight
                PlainLabel {
                    text: bubble.message.timeText || ""
                    font: Theme.caption2
                    color: Theme.textTertiary
                }
                PlainLabel {
                    visible: text.length > 0
                    text: bubble.message.costText || ""
                    font: Theme.caption2
                    color: Theme.textTertiary
                }
                Icon {
                    id: statusIcon
                    anchors.verticalCenter: parent.verticalCenter
                    visible: name.length > 0
                    name: bubble.message.statusSymbol || ""
                    size: 10
                    color: bubble.message.status === "failed" ? Theme.toolFailed
                           : bubble.message.status === "streaming" ? Theme.toolExecuting : Theme.textSecondary
                    SequentialAnimation on opacity {
                        running: bubble.message.status === "streaming"
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.3; duration: 600 }
                        NumberAnimation { from: 0.3; to: 1; duration: 600 }
                        onStopped: statusIcon.opacity = 1
                    }
                }
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                layoutDirection: Qt.LeftToRight
                opacity: bubble.isHovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

                IconButton {
                    id: quoteButton
                    iconName: "quote.bubble"
                    iconSize: 10
                    iconColor: Theme.textTertiary
                    toolTipText: qsTr("Quote")
                    onClicked: ChatMessageActions.quote(bubble.message.text || "")
                }
                IconButton {
                    id: copyButton
                    iconName: "doc.on.doc"
                    iconSize: 10
                    iconColor: Theme.textTertiary
                    toolTipText: qsTr("Copy")
                    onClicked: ChatMessageActions.copy(bubble.message.text || "")
                }
            }
        }
    }
}
