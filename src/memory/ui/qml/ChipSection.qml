import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// A titled flow of relation type chips; left out when empty.
Column {
    id: section

    property string title
    property var names: []

    visible: names.length > 0
    spacing: 6
    SectionTitle { text: section.title }
    FlowLayout {
        width: section.width
        spacing: 4
        Repeater {
            model: section.names
            Badge {
                required property string modelData
                text: modelData
                textColor: Theme.accent
                font.pixelSize: Theme.fontSizeCaption
                fill: Theme.cardBackground
                border.color: Theme.cardBorder
                border.width: 0.5
            }
        }
    }
}
