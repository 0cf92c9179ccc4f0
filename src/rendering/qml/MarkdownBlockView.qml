import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Rendering

// The view of one Markdown block, by its kind.
Item {
    id: block

    required property string kind
    required property string content
    required property int level
    required property string language
    required property string marker
    required property var table
    readonly property alias view: loader.item

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: block.width
        sourceComponent: {
            switch (block.kind) {
            case "heading": return heading
            case "codeBlock": return codeBlock
            case "listItem": return listItem
            case "table": return tableView
            case "codeInline": return codeInline
            case "blockquote": return quote
            case "horizontalRule": return rule
            default: return paragraph
            }
        }
    }

    Component {
        id: heading
        FormattedTextView {
            markdown: block.content
            font: MarkdownStyle.headingFont(block.level)
        }
    }

    Component {
        id: paragraph
        FormattedTextView {
            markdown: block.content
        }
    }

    Component {
        id: codeBlock
        CodeBlockView {
            code: block.content
            language: block.language
            isStreaming: false
            maxContentHeight: 400
        }
    }

    Component {
        id: listItem
        Row {
            spacing: 8
            PlainLabel {
                width: 24
                horizontalAlignment: Text.AlignRight
                text: block.marker
                color: Theme.textSecondary
                font: Theme.body
            }
            FormattedTextView {
                width: block.width - 32
                markdown: block.content
            }
        }
    }

    Component {
        id: tableView
        MarkdownTableView {
            table: block.table
        }
    }

    Component {
        id: codeInline
        Item {
            implicitHeight: chip.implicitHeight
            Rectangle {
                id: chip
                implicitWidth: chipText.implicitWidth + 8
                implicitHeight: chipText.implicitHeight + 4
                radius: 4
                color: Theme.fill
                PlainLabel {
                    id: chipText
                    x: 4
                    y: 2
                    text: block.content
                    color: Theme.textPrimary
                    font.family: MarkdownStyle.codeFont.family
                    font.pixelSize: Theme.fontSizeBody
                }
            }
        }
    }

    Component {
        id: quote
        Item {
            implicitHeight: quoteText.implicitHeight + 8
            Rectangle {
                y: 4
                width: 3
                height: quoteText.implicitHeight
                color: MarkdownStyle.quoteBar
            }
            FormattedTextView {
                id: quoteText
                x: 11
                y: 4
                width: parent.width - x
                markdown: block.content
            }
        }
    }

    Component {
        id: rule
        Item {
            implicitHeight: 17
            Divider {
                y: 8
                width: parent.width
            }
        }
    }
}
