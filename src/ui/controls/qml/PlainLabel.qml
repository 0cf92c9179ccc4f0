import QtQuick
import Velmo.Theme

// A label for text from data: always plain text, never HTML. Set `elide` to cut
// a long single line (Text.ElideRight, Text.ElideMiddle for paths).
Text {
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.pixelSize: Theme.fontSizeBody
}
