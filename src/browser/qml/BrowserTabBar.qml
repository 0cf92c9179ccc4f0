import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Browser

// The strip of tabs in the manager's order, with New Tab at the trailing end.
Rectangle {
    id: strip

    required property BrowserPanelModel panel
    property string hoveredTabId: ""

    implicitHeight: 32
    color: Qt.rgba(Theme.panelBackground.r, Theme.panelBackground.g, Theme.panelBackground.b,
                   Theme.panelBackground.a * strip.panel.tabBarOpacity(Theme.layoutStyle))

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: tabs
            objectName: "tabList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            spacing: 2
            leftMargin: 8
            rightMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: strip.panel.tabManager
            delegate: BrowserTabItem {
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                hovered: strip.hoveredTabId === tabId
                onSelected: strip.panel.selectTab(index)
                onCloseClicked: strip.panel.closeTab(index)
                onHoverEntered: strip.hoveredTabId = tabId
                onHoverExited: strip.hoveredTabId = ""
            }
        }
        IconButton {
            objectName: "newTabButton"
            Layout.rightMargin: 8
            iconName: "plus"
            iconSize: 11
            frameSize: 26
            toolTipText: "New Tab"
            onClicked: strip.panel.newTab()
        }
    }
}
