import QtQuick
import QtQuick.Window
import Velmo.Theme
import Velmo.Controls
import Velmo.Shell

// One floating panel window: the chrome around the panel's content view. The
// C++ panel window sets the window flags, the frame and the sticky hint.
Window {
    id: panel

    required property int kind
    required property QtObject service
    required property url contentSource
    property var contentProperties: ({})
    // The browser's compact bar keeps its one height: it has no resize handles.
    property bool compactBar: false

    color: Compositing.isAvailable ? "transparent" : Theme.panelBackground

    PanelContentWrapper {
        objectName: "panelWrapper"
        anchors.fill: parent
        cornerRadius: panel.kind === PanelEnums.browser ? 16 : 20
        // The knowledge graph drags its nodes, not the panel.
        movable: panel.kind !== PanelEnums.knowledgeGraph
        onMoveRequested: panel.startSystemMove()

        FocusScope {
            id: scope
            objectName: "panelContent"
            anchors.fill: parent
            // The resize bands lie along the window's edges; the content keeps
            // clear of them (the body is already one pixel in), so a press on
            // a scroll bar at the content's edge scrolls instead of resizing.
            anchors.margins: resizeHandles.visible ? resizeHandles.band - 1 : 0
            focus: true

            Loader {
                id: content
                anchors.fill: parent
                focus: true
                Component.onCompleted: setSource(panel.contentSource, panel.contentProperties)
            }

            // Escape that no view took: the service decides per kind.
            Keys.onEscapePressed: panel.service.escapePressed(panel.kind)
        }
    }

    PanelResizeHandles {
        id: resizeHandles
        objectName: "resizeHandles"
        anchors.fill: parent
        window: panel
        visible: !panel.compactBar
    }
}
