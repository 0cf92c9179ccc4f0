import QtQuick
import Velmo.Theme

// The dark glass look: an opaque dark fill in a rounded rectangle, placed
// behind content (as a background item, or filling its parent).
Rectangle {
    property real cornerRadius: Theme.radiusMedium

    color: Theme.backgroundSecondary
    radius: cornerRadius
    antialiasing: true
}
