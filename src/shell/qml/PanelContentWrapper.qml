import QtQuick
import Qt5Compat.GraphicalEffects
import Velmo.Theme
import Velmo.Controls
import Velmo.Shell

// The frame of every floating panel in the current layout style: the panel
// background under the style's tint, rounded, with a hairline border and the
// style's glow. The window is the panel's own rectangle, so the glow rises
// inside its lower edge rather than spilling below it. The content is clipped
// to the rounded corners. Without a compositing manager the window cannot be
// see-through, so the panel draws its opaque background instead (the tint
// blended onto it, square corners).
Item {
    id: wrapper

    property real cornerRadius: 20
    property bool movable: true
    default property alias content: body.data

    signal moveRequested()

    readonly property bool translucent: Compositing.isAvailable
    // The corner radius as drawn: none on an opaque window.
    property real shownRadius: translucent ? cornerRadius : 0
    // The software renderer has no shader effects: there the content keeps square corners.
    readonly property bool clipsToCorners: shownRadius > 0 && wrapper.GraphicsInfo.api !== GraphicsInfo.Software

    Rectangle {
        id: frame
        objectName: "panelFrame"
        anchors.fill: parent
        radius: wrapper.shownRadius
        color: Compositing.surfaceColor(Theme.panelTint, Theme.panelBackground)

        // Dragging the background moves the panel; views on top take their own
        // presses. The move starts once the pointer has gone past the platform's
        // drag distance: a move begun on a bare press leaves some window
        // managers moving the panel after the click until the next one.
        MouseArea {
            objectName: "panelMoveArea"
            property point pressedAt
            property bool moving: false
            anchors.fill: parent
            enabled: wrapper.movable
            acceptedButtons: Qt.LeftButton
            onPressed: (mouse) => {
                pressedAt = Qt.point(mouse.x, mouse.y)
                moving = false
            }
            onPositionChanged: (mouse) => {
                if (moving || !pressed)
                    return
                if (WindowDrag.startsDrag(pressedAt, Qt.point(mouse.x, mouse.y))) {
                    moving = true
                    wrapper.moveRequested()
                }
            }
        }

        // The glow: the style's glow colour fading up from the bottom edge.
        Rectangle {
            objectName: "panelGlow"
            readonly property color glowColor: Theme.panelGlow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2 * 20 // twice the glow's reach: its radius, below a 10-point lift
            radius: wrapper.shownRadius
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Theme.panelGlow }
            }
        }
    }

    Item {
        id: body
        objectName: "panelBody"
        anchors.fill: parent
        anchors.margins: 1
        layer.enabled: wrapper.clipsToCorners
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: body.width
                height: body.height
                radius: Math.max(0, wrapper.shownRadius - 1)
            }
        }
    }

    Rectangle {
        objectName: "panelBorder"
        anchors.fill: parent
        radius: wrapper.shownRadius
        color: "transparent"
        border.width: 1
        border.color: Theme.panelBorder
    }
}
