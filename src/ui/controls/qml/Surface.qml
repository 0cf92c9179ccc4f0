import QtQuick
import Velmo.Theme
import Velmo.Controls

// A filled shape whose `fill` may be translucent. Without a compositing manager
// the fill is drawn already blended onto the opaque panel background, so the
// window never shows black where it would have been see-through.
Rectangle {
    property color fill: Theme.panelBackground

    color: Compositing.surfaceColor(fill, Theme.panelBackground)
    border.width: 0
}
