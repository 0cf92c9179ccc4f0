import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velmo.Theme
import Velmo.Controls
import Velmo.Memory

// The knowledge graph panel: toolbar, chip bar, divider, and the graph with
// the selected entity's card over its top-left corner. Taps select, drags
// move a node or pan, pinches and the wheel zoom.
Item {
    id: view

    required property KnowledgeGraphPanel panel

    implicitWidth: 800
    implicitHeight: 500

    // How much of the style's panel fill shows behind the graph.
    readonly property real backgroundFactor: [0.5, 0.15, 0.4, 0.45, 0.3, 0.05][Theme.layoutStyle] ?? 0.5

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(Theme.panelBackground.r, Theme.panelBackground.g, Theme.panelBackground.b,
                       Theme.panelBackground.a * view.backgroundFactor)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        KnowledgeGraphToolbar {
            objectName: "toolbar"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMD
            Layout.rightMargin: Theme.spacingMD
            Layout.topMargin: Theme.spacingSM
            Layout.bottomMargin: Theme.spacingSM
            countsText: view.panel.viewModel.countsText
            onCloseClicked: view.panel.close()
            onReloadClicked: view.panel.reload()
            onResetViewClicked: view.panel.resetView()
            onMoveRequested: view.Window.window?.startSystemMove()
        }

        FilterChipBar {
            objectName: "chipBar"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMD
            Layout.rightMargin: Theme.spacingMD
            Layout.bottomMargin: Theme.spacingXS
            panel: view.panel
        }

        Divider {
            Layout.fillWidth: true
            color: Theme.subtleBorder
        }

        Item {
            objectName: "graphArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            ScrollWheelZoomCatcher {
                anchors.fill: parent
                onWheelMoved: (pixelDeltaY, angleDeltaY) => view.panel.wheel(pixelDeltaY, angleDeltaY)
            }

            GraphCanvas {
                id: canvas
                objectName: "canvas"
                anchors.fill: parent
                panel: view.panel

                TapHandler {
                    onTapped: eventPoint => canvas.tapAt(eventPoint.position)
                }
                DragHandler {
                    target: null
                    dragThreshold: 4
                    onActiveChanged: active ? canvas.beginDrag(centroid.pressPosition) : canvas.endDrag()
                    onCentroidChanged: if (active) canvas.moveDrag(centroid.position)
                }
                PinchHandler {
                    property real startScale: 1
                    target: null
                    onActiveChanged: if (active) startScale = view.panel.scale
                    onActiveScaleChanged: if (active) view.panel.scale = startScale * activeScale
                }
            }

            PlainLabel {
                objectName: "graphEmptyText"
                anchors.centerIn: parent
                width: Math.min(360, parent.width - 2 * Theme.spacingMD)
                visible: text.length > 0
                text: view.panel.viewModel.emptyText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.textSecondary
            }

            PlainLabel {
                objectName: "progressLabel"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: Theme.spacingMD
                visible: text.length > 0
                text: view.panel.progressText
                font: Theme.fontCaption
                color: Theme.textSecondary
            }

            InfoCard {
                objectName: "infoCard"
                x: Theme.spacingMD
                y: Theme.spacingMD
                width: Math.min(320, implicitWidth)
                visible: view.panel.hasInfo
                panel: view.panel
            }
        }
    }
}
