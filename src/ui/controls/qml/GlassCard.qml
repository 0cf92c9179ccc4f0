import QtQuick
import Qt5Compat.GraphicalEffects
import Velmo.Theme

// A padded card on dark glass; the content is clipped to the card's rounded edge.
Item {
    id: root

    property real cornerRadius: Theme.radiusMedium
    property real padding: Theme.spacingM
    default property alias content: body.data
    readonly property alias contentItem: body
    readonly property alias background: glass

    implicitWidth: (body.children.length > 0 ? body.children[0].implicitWidth : 0) + 2 * padding
    implicitHeight: (body.children.length > 0 ? body.children[0].implicitHeight : 0) + 2 * padding

    // The software renderer has no shader effects: there the content keeps square corners.
    layer.enabled: root.GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: root.width
            height: root.height
            radius: root.cornerRadius
        }
    }

    DarkGlass {
        id: glass
        anchors.fill: parent
        cornerRadius: root.cornerRadius
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
