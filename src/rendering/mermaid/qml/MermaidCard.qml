import QtQuick
import QtWebEngine
import Velmo.Theme
import Velmo.Controls
import Velmo.Mermaid

// A mermaid diagram inline: a slim header (copy; expand once drawn) over the
// drawn diagram, a spinner while it renders, or the failure text.
Item {
    id: card

    property alias code: diagram.code
    property alias layoutStyle: diagram.layoutStyle
    readonly property alias diagram: diagram
    property bool detailOpen: detailLoader.active

    implicitHeight: header.height + content.height
    implicitWidth: 400

    function expand() {
        if (diagram.canExpand)
            detailLoader.active = true
    }

    MermaidDiagram {
        id: diagram
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: Theme.codeBackground
        clip: true

        Rectangle {
            id: header
            width: parent.width
            height: 28
            color: Qt.rgba(Theme.backgroundPrimary.r, Theme.backgroundPrimary.g, Theme.backgroundPrimary.b, 0.5)

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Icon { name: "chart.dots.scatter"; color: Theme.textTertiary; size: 11; anchors.verticalCenter: parent.verticalCenter }
                PlainLabel {
                    text: qsTr("mermaid")
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    font.family: "monospace"
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                IconButton {
                    objectName: "expandButton"
                    visible: diagram.canExpand
                    iconName: "arrow.up.left.and.arrow.down.right"
                    iconSize: 12
                    iconColor: Theme.textTertiary
                    toolTipText: qsTr("Expand diagram")
                    onClicked: card.expand()
                }
                PlainButton {
                    objectName: "copyButton"
                    iconName: diagram.copied ? "checkmark" : "doc.on.doc"
                    iconSize: 12
                    text: diagram.copied ? qsTr("Copied!") : ""
                    font.pixelSize: Theme.fontSizeSmall
                    textColor: diagram.copied ? Theme.success : Theme.textTertiary
                    onClicked: diagram.copy()
                }
            }
        }

        Item {
            id: content
            objectName: "content"
            anchors.top: header.bottom
            width: parent.width
            height: diagram.diagramHeight

            Spinner {
                anchors.centerIn: parent
                visible: diagram.status === MermaidDiagram.Loading
                color: Theme.textTertiary
            }

            Column {
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 4
                visible: diagram.status === MermaidDiagram.Failed
                Icon { name: "exclamationmark.triangle"; color: Theme.warning; size: 16; anchors.horizontalCenter: parent.horizontalCenter }
                PlainLabel {
                    objectName: "errorLabel"
                    width: parent.width
                    text: diagram.errorText
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }

            Loader {
                anchors.fill: parent
                active: diagram.status === MermaidDiagram.Rendered
                sourceComponent: WebEngineView {
                    objectName: "displayView"
                    profile: MermaidWebProfiles.display
                    backgroundColor: "transparent"
                    settings.javascriptEnabled: false
                    settings.localContentCanAccessFileUrls: false
                    settings.localContentCanAccessRemoteUrls: false
                    settings.autoLoadImages: false
                    url: diagram.displayUrl
                    onNewWindowRequested: request => request.action = WebEngineNewWindowRequest.IgnoreRequest
                    onNavigationRequested: request => {
            if (request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation)
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: diagram.canExpand ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: card.expand()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 0.5
        border.color: Theme.codeBorder
    }

    Loader {
        id: detailLoader
        active: false
        sourceComponent: MermaidDetailWindow {
            code: diagram.code
            svg: diagram.svg
            onClosed: detailLoader.active = false
        }
    }
}
