import QtQuick
import QtQuick.Templates as T
import Velmo.Theme
import Velmo.Controls

// A borderless button with no platform look: an optional symbol and text, the
// pointing-hand cursor and a tooltip after a short hover. `fill` is drawn
// behind the label (clear unless the caller gives one).
T.AbstractButton {
    id: button

    property string iconName
    property color iconColor: textColor
    property real iconSize: Theme.iconMedium
    property color textColor: Theme.textPrimary
    property color fill: "transparent"
    property real radius: Theme.radiusSmall
    property string toolTipText
    property int toolTipDelay: 600
    property int cursorShape: Qt.PointingHandCursor
    // The tooltip, made at the first hover over a button that has one: most
    // buttons are never hovered, and a popup for each of them made up a good
    // part of a panel's first frame. Null until then.
    readonly property alias toolTip: tipLoader.item

    hoverEnabled: true
    padding: 0
    spacing: 6
    font.pixelSize: Theme.fontSizeBody
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.5

    contentItem: Row {
        spacing: button.iconName.length > 0 && button.text.length > 0 ? button.spacing : 0

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.iconName.length > 0
            name: button.iconName
            color: button.iconColor
            size: button.iconSize
        }

        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.text.length > 0
            text: button.text
            color: button.textColor
            font: button.font
        }
    }

    background: Rectangle {
        color: button.fill
        radius: button.radius
    }

    HoverHandler {
        cursorShape: button.cursorShape
    }

    FocusRing { controlRadius: button.radius }

    // Return presses a button the keyboard has reached, as Space does.
    Keys.onReturnPressed: (event) => {
        event.accepted = button.visualFocus
        if (event.accepted)
            button.clicked()
    }
    Keys.onEnterPressed: (event) => {
        event.accepted = button.visualFocus
        if (event.accepted)
            button.clicked()
    }

    Loader {
        id: tipLoader
        active: false
        sourceComponent: Component {
            T.ToolTip {
                id: tip
                parent: button
                visible: button.hovered && button.toolTipText.length > 0
                delay: button.toolTipDelay
                text: button.toolTipText
                // Placed as it shows, where it leaves the button clear.
                readonly property point placed: visible ? placement() : Qt.point(0, 0)
                x: placed.x
                y: placed.y
                function placement() {
                    const window = button.Window.window
                    if (!window)
                        return Qt.point(0, button.height + 4)
                    const anchor = button.mapToItem(null, 0, 0, button.width, button.height)
                    const at = ToolTipPlacement.place(anchor, Qt.size(implicitWidth, implicitHeight),
                                                      Qt.size(window.width, window.height), 4)
                    return Qt.point(at.x - anchor.x, at.y - anchor.y)
                }
                padding: 6
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                contentItem: PlainLabel {
                    text: tip.text
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSizeCaption
                }
                background: Rectangle {
                    color: Theme.backgroundElevated
                    border.color: Theme.borderStrong
                    radius: 6
                }
            }
        }
    }

    // Once made, the tip stays for the button's later hovers.
    Binding {
        target: tipLoader
        property: "active"
        value: true
        when: button.hovered && button.toolTipText.length > 0
        restoreMode: Binding.RestoreNone
    }
}
