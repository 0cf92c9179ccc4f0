import QtQuick
import Velmo.Controls
import Velmo.Rendering

// A whole chat text as a column of blocks, with the blinking cursor at the end
// while the text streams.
Column {
    id: root

    property string text
    property bool isStreaming: false
    readonly property alias blockCount: blocks.count
    readonly property alias blockModel: blocks

    spacing: 8

    Repeater {
        id: repeater
        model: MarkdownBlockModel {
            id: blocks
            text: root.text
        }
        delegate: MarkdownBlockView {
            width: root.width
        }
    }

    StreamingCursor {
        visible: root.isStreaming
    }
}
