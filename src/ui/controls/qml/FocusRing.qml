import QtQuick
import Velmo.Theme

// Where the keyboard focus is: a ring just outside its control, shown while
// the focus came by a key (Tab, Shift+Tab, a shortcut), not after a click.
// Placed as a child of the control it rings.
Rectangle {
    id: ring

    property Item control: parent
    property real gap: 2
    property real controlRadius: 4

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: controlRadius + gap + border.width
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    // A text field has no keyboard-only focus: it is ringed while it has the focus.
    visible: control !== null && (control.visualFocus !== undefined ? control.visualFocus : control.activeFocus)
    z: 100
}
