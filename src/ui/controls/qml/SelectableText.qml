import QtQuick
import Velmo.Theme

// Read-only text from data that the user can select and copy: plain text only.
TextEdit {
    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    persistentSelection: false
    wrapMode: TextEdit.Wrap
    color: Theme.textPrimary
    selectionColor: Theme.accent
    selectedTextColor: Theme.textPrimary
    font.pixelSize: Theme.fontSizeBody
}
