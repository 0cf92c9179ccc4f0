import QtQuick
import Velmo.Theme
import Velmo.Controls

// A key in a 110-wide right-aligned column and its selectable value beside it.
Row {
    id: row

    property string keyText
    property string valueText
    property bool mono: false

    spacing: 8

    PlainLabel {
        width: 110
        text: row.keyText
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        color: Theme.textTertiary
        font.pixelSize: Theme.fontSizeCaption
    }
    SelectableText {
        objectName: "value"
        width: Math.max(0, row.width - 118)
        text: row.valueText
        color: Theme.textPrimary
        font.family: row.mono ? "monospace" : Theme.fontBody.family
        font.pixelSize: row.mono ? 12 : Theme.fontSizeCallout
    }
}
