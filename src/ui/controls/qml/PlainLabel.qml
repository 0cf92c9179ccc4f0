import QtQuick
import Velmo.Theme

// A label for text from data: always plain text, never HTML.
Text {
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.pixelSize: Theme.fontSizeBody
}
