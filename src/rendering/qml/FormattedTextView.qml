import QtQuick
import Velmo.Theme
import Velmo.Rendering

// One chat text with its inline formatting (code, bold, italic, links), drawn
// from runs into the text's document; selectable unless `selectable` is off.
TextEdit {
    id: view

    property string markdown
    property bool selectable: true
    readonly property alias shownText: formatted.shownText

    readOnly: true
    textFormat: TextEdit.PlainText
    selectByMouse: selectable
    selectByKeyboard: selectable
    activeFocusOnPress: selectable
    wrapMode: TextEdit.Wrap
    color: Theme.textPrimary
    selectionColor: Theme.accent
    selectedTextColor: Theme.textPrimary
    font: Theme.body
    onLinkActivated: link => MarkdownLinks.open(link)

    FormattedTextDocument {
        id: formatted
        document: view.textDocument
        text: view.markdown
    }

    HoverHandler {
        cursorShape: view.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                 : (view.selectable ? Qt.IBeamCursor : Qt.ArrowCursor)
    }
}
