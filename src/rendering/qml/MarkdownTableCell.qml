import QtQuick
import Velmo.Rendering

// One table cell: formatted, on one line, padded, not selectable.
FormattedTextView {
    selectable: false
    wrapMode: TextEdit.NoWrap
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
}
