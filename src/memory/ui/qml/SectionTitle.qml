import QtQuick
import Velmo.Theme
import Velmo.Controls

// A detail section's title: caption, semibold, tertiary, upper case.
PlainLabel {
    color: Theme.textTertiary
    font.pixelSize: Theme.fontSizeCaption
    font.weight: Font.DemiBold
    font.capitalization: Font.AllUppercase
}
