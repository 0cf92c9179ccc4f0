import QtQuick
import Velmo.Onboarding

// A miniature screen with the chat and project panels where the layout puts
// them, in the theme's colours; moves animate.
Rectangle {
    id: mockup
    property int panelLayout: 0
    property int layoutStyle: 0

    readonly property rect chatFrame: PanelLayoutMockupGeometry.headerChat(panelLayout, width, height)
    readonly property rect projectFrame: PanelLayoutMockupGeometry.headerProject(panelLayout, width, height)
    readonly property color panelColor: PanelLayoutMockupGeometry.panelColor(layoutStyle)
    readonly property color outlineColor: PanelLayoutMockupGeometry.outlineColor(layoutStyle)

    radius: 6
    clip: true
    color: Qt.rgba(0, 0, 0, 0.4)
    border.color: Qt.rgba(1, 1, 1, 0.1)
    border.width: 1

    component MockPanel: Rectangle {
        property rect frame
        property real fillOpacity
        x: frame.x; y: frame.y; width: frame.width; height: frame.height
        radius: 3
        color: Qt.rgba(mockup.panelColor.r, mockup.panelColor.g, mockup.panelColor.b, fillOpacity)
        border.color: mockup.outlineColor
        border.width: 1
        Behavior on x { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        Behavior on y { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }

    MockPanel { objectName: "mockupChat"; frame: mockup.chatFrame; fillOpacity: 0.25 }
    MockPanel { objectName: "mockupProject"; frame: mockup.projectFrame; fillOpacity: 0.15 }
}
