import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Rendering
import Velmo.Chat

// One piece of a chat message, by its kind: tool calls, the voice card, a
// short text, one Markdown block of a long text, code, an image, the footer,
// a folded tool group or the line under a long text's beginning. A message's pieces sit in a column 60 px narrower than
// the row, at its right for the user's messages.
Item {
    id: piece

    required property string partId
    required property string messageId
    required property string partKind
    required property bool isUser
    required property var part
    // The message the pointer is over: its footer shows Quote and Copy.
    property string hoveredMessageId
    readonly property bool isHovered: hover.hovered
    readonly property real columnWidth: Math.max(0, width - 60)
    readonly property real columnX: isUser ? width - columnWidth : 0
    readonly property real gapAfter: part.gapAfter || 0
    readonly property alias content: loader.item

    implicitHeight: (loader.item ? loader.item.implicitHeight : 0) + gapAfter

    HoverHandler { id: hover }

    Loader {
        id: loader
        width: piece.width
        sourceComponent: {
            switch (piece.partKind) {
            case "toolCalls": return toolCalls
            case "audio": return audio
            case "markdown": return markdownSlice
            case "code": return code
            case "image": return image
            case "footer": return footer
            case "toolGroup": return toolGroup
            case "fold": return fold
            default: return text
            }
        }
    }

    Component {
        id: toolCalls
        Item {
            readonly property alias calls: calls
            implicitHeight: calls.implicitHeight
            CollapsibleToolCalls {
                id: calls
                x: piece.columnX
                width: piece.columnWidth
                toolGroup: piece.part.toolGroup || ({})
            }
        }
    }

    Component {
        id: audio
        Item {
            readonly property alias card: card
            implicitHeight: card.implicitHeight
            AudioMessageBubble {
                id: card
                x: piece.isUser ? piece.width - width : 0
                audio: piece.part.audio || ({})
            }
        }
    }

    // A short text whole, in a bubble that hugs its words.
    Component {
        id: text
        Item {
            id: shortText
            readonly property string text: piece.part.text || ""
            readonly property bool streaming: piece.part.isStreaming === true
            implicitHeight: bubble.height
            PlainLabel {
                id: measure
                visible: false
                text: shortText.text
                font: Theme.body
            }
            Rectangle {
                id: bubble
                width: Math.min(piece.columnWidth, measure.implicitWidth + 20)
                x: piece.isUser ? piece.width - width : 0
                height: (shortText.text.length > 0 ? markdown.implicitHeight : 16) + 16
                radius: 12
                color: piece.isUser ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                                    : Theme.elevatedBackground
                MarkdownTextView {
                    id: markdown
                    x: 8
                    y: 8
                    width: parent.width - 16
                    visible: shortText.text.length > 0
                    text: shortText.text
                    isStreaming: shortText.streaming
                }
                StreamingCursor {
                    x: 8
                    y: 8
                    visible: shortText.text.length === 0 && shortText.streaming
                }
            }
        }
    }

    // One block of a long text: a slice of its bubble, the first rounding the
    // bubble's top and the last its bottom. The space under a slice that is
    // not the last is inside the bubble.
    Component {
        id: markdownSlice
        Item {
            id: slice
            readonly property bool first: piece.part.isFirst === true
            readonly property bool last: piece.part.isLast === true
            readonly property bool streaming: last && piece.part.isStreaming === true
            readonly property real topPadding: first ? 8 : 0
            readonly property real bottomPadding: last ? 8 : 0
            implicitHeight: topPadding + block.implicitHeight + (streaming ? cursor.height + 8 : 0) + bottomPadding

            Item {
                x: piece.columnX
                width: piece.columnWidth
                height: slice.height + (slice.last ? 0 : piece.gapAfter)
                clip: !slice.first || !slice.last
                Rectangle {
                    y: slice.first ? 0 : -radius
                    width: parent.width
                    height: parent.height + (slice.first ? 0 : radius) + (slice.last ? 0 : radius)
                    radius: 12
                    color: piece.isUser ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                                        : Theme.elevatedBackground
                }
            }
            MarkdownBlockView {
                id: block
                x: piece.columnX + 8
                y: slice.topPadding
                width: piece.columnWidth - 16
                kind: piece.part.blockKind || "paragraph"
                content: piece.part.content || ""
                level: piece.part.level || 0
                language: piece.part.language || ""
                marker: piece.part.marker || ""
                table: piece.part.table || ({})
            }
            StreamingCursor {
                id: cursor
                x: block.x
                y: block.y + block.height + 8
                visible: slice.streaming
            }
        }
    }

    Component {
        id: code
        Item {
            implicitHeight: codeView.implicitHeight
            CodeBlockView {
                id: codeView
                x: piece.columnX
                width: piece.columnWidth
                code: piece.part.code || ""
                language: piece.part.language || ""
                isStreaming: piece.part.isStreaming === true
                maxContentHeight: 400
            }
        }
    }

    Component {
        id: image
        Item {
            implicitHeight: imageView.implicitHeight
            MessageImageView {
                id: imageView
                x: piece.isUser ? piece.width - width : 0
                source: piece.part.source || ""
                filename: piece.part.filename || ""
            }
        }
    }

    // The analysis button, time, cost, status and the hover actions Quote and
    // Copy, then the files the turn changed.
    Component {
        id: footer
        Column {
            readonly property alias copyButton: copyButton
            readonly property alias quoteButton: quoteButton
            readonly property alias changedFiles: changedFiles
            spacing: 4

            Loader {
                active: piece.part.showsAnalysisButton === true
                visible: active
                x: piece.isUser ? piece.width - width : 0
                sourceComponent: AnalysisPanelButton {}
            }

            Row {
                x: piece.isUser ? piece.width - width : 0
                spacing: 8
                layoutDirection: piece.isUser ? Qt.RightToLeft : Qt.LeftToRight

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    layoutDirection: Qt.LeftToRight
                    PlainLabel {
                        text: piece.part.timeText || ""
                        font: Theme.caption2
                        color: Theme.textTertiary
                    }
                    PlainLabel {
                        visible: text.length > 0
                        text: piece.part.costText || ""
                        font: Theme.caption2
                        color: Theme.textTertiary
                    }
                    Icon {
                        id: statusIcon
                        anchors.verticalCenter: parent.verticalCenter
                        visible: name.length > 0
                        name: piece.part.statusSymbol || ""
                        size: 10
                        color: piece.part.status === "failed" ? Theme.toolFailed
                               : piece.part.status === "streaming" ? Theme.toolExecuting : Theme.textSecondary
                        SequentialAnimation on opacity {
                            running: piece.part.status === "streaming"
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
                    // Shown under the mouse, and while the keys have reached one of them.
                    opacity: piece.hoveredMessageId === piece.messageId || quoteButton.visualFocus
                             || copyButton.visualFocus ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

                    IconButton {
                        id: quoteButton
                        objectName: "quoteButton"
                        iconName: "quote.bubble"
                        iconSize: 10
                        iconColor: Theme.textTertiary
                        toolTipText: qsTr("Quote")
                        onClicked: ChatMessageActions.quote(piece.part.text || "")
                    }
                    IconButton {
                        id: copyButton
                        objectName: "copyButton"
                        iconName: "doc.on.doc"
                        iconSize: 10
                        iconColor: Theme.textTertiary
                        toolTipText: qsTr("Copy")
                        onClicked: ChatMessageActions.copy(piece.part.text || "")
                    }
                }
            }

            ChangedFilesSummaryView {
                id: changedFiles
                readonly property var turnFiles: piece.part.turnFiles || []
                visible: turnFiles.length > 0
                width: Math.min(piece.columnWidth, 420)
                files: turnFiles
                title: piece.part.changedFilesText || ""
            }
        }
    }

    // Under the beginning of a long text: how much it shows, and the whole
    // text in the file viewer.
    Component {
        id: fold
        Item {
            readonly property alias openButton: openButton
            implicitHeight: foldRow.implicitHeight
            Row {
                id: foldRow
                x: piece.isUser ? piece.width - width : piece.columnX
                spacing: 8
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: piece.part.label || ""
                    font: Theme.caption
                    color: Theme.textSecondary
                }
                PlainButton {
                    id: openButton
                    objectName: "openWholeMessage"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Open Whole Message")
                    iconName: "doc.text"
                    iconSize: 10
                    font: Theme.caption
                    textColor: Theme.accent
                    onClicked: ChatMessageActions.openWholeText(piece.messageId, piece.part.text || "")
                }
            }
        }
    }

    Component {
        id: toolGroup
        CompactedToolMessagesView {
            toolGroup: piece.part.toolGroup || ({})
            showsAnalysisButton: piece.part.showsAnalysisButton === true
        }
    }
}
