import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Content

// The symbol and title at the top of the score and formula cards.
Row {
    property string iconName
    property string title
    spacing: 6
    Icon { name: parent.iconName; size: 12; color: ContentStyle.sectionAccent(Theme.layoutStyle); anchors.verticalCenter: parent.verticalCenter }
    PlainLabel { text: parent.title; font.pixelSize: Theme.subheadline.pixelSize; font.weight: Font.DemiBold }
}
