import QtQuick
import Velmo.Theme

// A grouped block of content: the style's card fill and stroke, rounded.
Surface {
    fill: Theme.cardBackground
    border.color: Theme.cardBorder
    border.width: 1
    radius: Theme.radiusMedium
}
