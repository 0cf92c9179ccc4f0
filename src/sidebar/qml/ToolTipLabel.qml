import QtQuick
import QtQuick.Controls
import Velmo.Controls

// A plain-text tooltip shown while `shown` is true.
ToolTip {
    id: tip

    property bool shown: false

    visible: shown && text.length > 0
    delay: 600
    contentItem: PlainLabel { text: tip.text }
}
