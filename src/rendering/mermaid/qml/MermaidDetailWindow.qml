import QtQuick
import QtQuick.Window
import QtWebEngine
import Velmo.Theme
import Velmo.Controls
import Velmo.Mermaid

// The diagram in a window of its own, at least 900 by 600, magnifiable.
Window {
    id: window

    property alias code: detail.code
    property alias svg: detail.svg
    readonly property alias detail: detail
    signal closed()

    title: qsTr("Diagram")
    width: 1100
    height: 760
    minimumWidth: 900
    minimumHeight: 600
    color: Theme.backgroundPrimary
    // Opened above the panels, whole on the screen.
    Component.onCompleted: UserWindows.open(window)
    onClosing: window.closed()

    MermaidDetail {
        id: detail
    }

    Shortcut { sequence: "Escape"; onActivated: window.close() }
    Shortcut { sequences: [StandardKey.ZoomIn, "Ctrl+="]; onActivated: detail.zoomIn() }
    Shortcut { sequence: StandardKey.ZoomOut; onActivated: detail.zoomOut() }
    Shortcut { sequence: "Ctrl+0"; onActivated: detail.resetZoom() }

    Item {
        id: header
        width: parent.width
        height: 52

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Icon { name: "chart.dots.scatter"; color: Theme.interactive; size: 14; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { text: qsTr("Diagram"); font: Theme.headline; color: Theme.textPrimary }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            IconButton {
                objectName: "zoomOutButton"
                iconName: "minus"
                iconSize: 16
                toolTipText: qsTr("Zoom out")
                onClicked: detail.zoomOut()
            }
            PlainLabel {
                objectName: "zoomLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: Math.round(detail.zoomFactor * 100) + "%"
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                width: 40
                horizontalAlignment: Text.AlignHCenter
            }
            IconButton {
                objectName: "zoomInButton"
                iconName: "plus"
                iconSize: 16
                toolTipText: qsTr("Zoom in")
                onClicked: detail.zoomIn()
            }
            IconButton {
                objectName: "copyButton"
                iconName: detail.copied ? "checkmark" : "doc.on.doc"
                iconSize: 18
                iconColor: detail.copied ? Theme.success : Theme.textSecondary
                toolTipText: qsTr("Copy mermaid source")
                onClicked: detail.copy()
            }
            IconButton {
                objectName: "closeButton"
                iconName: "xmark.circle.fill"
                iconSize: 20
                toolTipText: qsTr("Close (Escape)")
                onClicked: window.close()
            }
        }
    }

    Divider {
        id: rule
        anchors.top: header.bottom
        width: parent.width
    }

    WebEngineView {
        objectName: "zoomView"
        anchors.top: rule.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        profile: MermaidWebProfiles.zoom
        backgroundColor: "transparent"
        settings.javascriptEnabled: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.autoLoadImages: false
        zoomFactor: detail.zoomFactor
        url: detail.zoomUrl
        onNewWindowRequested: request => request.action = WebEngineNewWindowRequest.IgnoreRequest
        onNavigationRequested: request => {
            if (request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation)
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
    }
}
