import QtQuick
import Velmo.Theme
import Velmo.FileMarkdown

// A block of formatted text: selectable, never edited, its runs written into
// the document as formats (never parsed as HTML).
TextEdit {
    id: text

    property var runs
    property color textColor: Theme.textPrimary
    property int fontSize: 14
    property int fontWeight: Font.Normal
    property bool italic: false
    property color accent: Theme.accent
    property color codeBackground: "transparent"

    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    color: textColor
    selectionColor: Theme.fillStrong
    font.pixelSize: fontSize

    MarkdownTextWriter {
        document: text.textDocument
        runs: text.runs
        color: text.textColor
        accent: text.accent
        codeBackground: text.codeBackground
        fontSize: text.fontSize
        fontWeight: text.fontWeight
        italic: text.italic
    }

    HoverHandler {
        cursorShape: text.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
