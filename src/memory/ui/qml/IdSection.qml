import QtQuick
import Velmo.Theme
import Velmo.Controls

// A titled list of ids, one selectable line each; left out when empty.
Column {
    id: section

    property string title
    property var ids: []

    visible: ids.length > 0
    spacing: 6
    SectionTitle { text: section.title }
    Repeater {
        model: section.ids
        SelectableText {
            required property string modelData
            width: section.width
            text: modelData
            font.family: "monospace"
            font.pixelSize: 11
        }
    }
}
