import QtQuick
import Qt5Compat.GraphicalEffects
import Velmo.Theme
import Velmo.Controls

// One open workspace in the strip: its number badge and name, the close button
// under the pointer, and the unread stroke and glow that breathe while the
// model says the pill pulses. A click switches to the workspace. A workspace
// whose folder is gone shows a warning mark and a button to choose the folder again.
PlainButton {
    id: pill

    required property string workspaceId
    required property string name
    required property int number
    required property bool isActive
    required property bool showsUnread
    required property bool isPulsing
    required property bool canClose
    required property string toolTip
    required property bool isFolderMissing

    // 0 to 1: how strongly the unread stroke and glow are drawn.
    property real pulsePhase: 0
    readonly property bool isHovering: pillHover.hovered
    readonly property bool pulseRunning: breathe.running
    readonly property alias closeButton: closeButton

    signal closeRequested()
    signal chooseFolderRequested()

    function withOpacity(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, color.a * opacity)
    }

    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    toolTipText: toolTip

    HoverHandler { id: pillHover }

    contentItem: Row {
        spacing: 6

        Rectangle {
            id: numberBadge
            objectName: "numberBadge"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 4
            color: pill.isActive ? pill.withOpacity(Theme.styleAccent, 0.8) : Theme.fill

            PlainLabel {
                anchors.centerIn: parent
                text: pill.number
                color: pill.isActive ? "white" : Theme.textTertiary
                font.pixelSize: 10
                font.weight: Font.Black
                font.family: "monospace"
            }
        }

        PlainLabel {
            id: nameLabel
            objectName: "nameLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.name
            maximumLineCount: 1
            color: pill.isActive ? Theme.textPrimary : Theme.textSecondary
            font.pixelSize: 11
            font.weight: pill.isActive ? Font.DemiBold : Font.Normal
        }

        IconButton {
            id: chooseFolderButton
            objectName: "chooseFolderButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.isFolderMissing
            iconName: "folder"
            iconSize: 9
            frameSize: 16
            iconColor: Theme.warning
            fill: Theme.fill
            radius: 8
            toolTipText: "Choose the folder again"
            onClicked: pill.chooseFolderRequested()
        }

        IconButton {
            id: closeButton
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.isHovering && pill.canClose
            iconName: "xmark"
            iconSize: 7
            frameSize: 14
            iconColor: Theme.textTertiary
            fill: Theme.fill
            radius: 7
            onClicked: pill.closeRequested()
        }
    }

    background: Item {
        RectangularGlow {
            anchors.fill: parent
            visible: pill.showsUnread
            glowRadius: 4
            cornerRadius: 8 + glowRadius
            color: Theme.accent
            opacity: 0.4 * pill.pulsePhase
        }

        Rectangle {
            objectName: "pillShape"
            anchors.fill: parent
            radius: 8
            color: pill.isActive ? pill.withOpacity(Theme.accent, 0.1)
                 : pill.isHovering ? pill.withOpacity(Theme.fill, 0.5)
                 : "transparent"
            border.width: pill.showsUnread ? 1.5 : 1
            border.color: pill.isActive ? pill.withOpacity(Theme.accent, 0.3)
                        : pill.showsUnread ? pill.withOpacity(Theme.accent, 0.3 + 0.5 * pill.pulsePhase)
                        : "transparent"
        }
    }

    SequentialAnimation {
        id: breathe
        loops: Animation.Infinite
        NumberAnimation { target: pill; property: "pulsePhase"; to: 1; duration: 800; easing.type: Easing.InOutQuad }
        NumberAnimation { target: pill; property: "pulsePhase"; to: 0; duration: 800; easing.type: Easing.InOutQuad }
    }

    NumberAnimation {
        id: settle
        target: pill
        property: "pulsePhase"
        to: 0
        duration: 200
        easing.type: Easing.InOutQuad
    }

    onIsPulsingChanged: {
        if (isPulsing) {
            settle.stop()
            breathe.start()
        } else {
            breathe.stop()
            settle.start()
        }
    }
    Component.onCompleted: if (isPulsing) breathe.start()
}
