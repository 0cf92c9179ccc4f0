import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One tab in the strip: agent badge, activity dot, kind icon, title and close.
Rectangle {
    id: item

    required property int index
    required property var tab
    required property string title
    required property string agentName
    required property bool isActive
    required property bool isPopup
    required property bool showsActivity
    readonly property string tabId: tab ? tab.tabId : ""
    property bool hovered: false
    readonly property color tint: isActive ? "white" : Theme.textSecondary

    signal selected()
    signal closeClicked()
    signal hoverEntered()
    signal hoverExited()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: 6
    color: isActive ? Qt.rgba(1, 1, 1, 0.12)
                    : showsActivity ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08) : "transparent"
    Behavior on color { enabled: !item.isActive; ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: item.selected()
        onEntered: item.hoverEntered()
        onExited: item.hoverExited()
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            objectName: "agentBadge"
            visible: item.agentName.length > 0
            implicitWidth: badgeText.implicitWidth + 8
            implicitHeight: badgeText.implicitHeight + 2
            radius: height / 2
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6)
            PlainLabel {
                id: badgeText
                anchors.centerIn: parent
                text: item.agentName
                font.pixelSize: 9
                font.weight: Font.Medium
                color: "white"
                maximumLineCount: 1
            }
        }
        PulsingDot {
            objectName: "activityDot"
            visible: item.showsActivity
            size: 6
            color: Theme.accent
            duration: 0.6
        }
        Item {
            implicitWidth: 14
            implicitHeight: 14
            Icon {
                anchors.centerIn: parent
                name: item.isPopup ? "arrow.up.right.square" : "globe"
                size: 10
                color: item.tint
            }
        }
        PlainLabel {
            objectName: "tabTitle"
            Layout.maximumWidth: 120
            text: item.title
            font.pixelSize: 11
            color: item.tint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        IconButton {
            objectName: "tabCloseButton"
            visible: item.hovered || item.isActive
            iconName: "xmark"
            iconSize: 8
            frameSize: 14
            iconColor: item.isActive ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            onClicked: item.closeClicked()
        }
    }
}
