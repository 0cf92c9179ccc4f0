import QtQuick
import QtQuick.Window
import Velmo.Shell

// The edges and corners of a frameless panel window: dragging one hands the
// resize to the window manager, as a window frame would. Every handle takes
// presses only within the band along the window's edge, where the panel keeps
// its content clear; a corner reaches twice the band along both edges.
Item {
    id: handles

    required property Window window
    // Width of the band along each edge.
    property real band: 5

    component Handle: MouseArea {
        id: handle
        required property int edges
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        // The resize goes to the window manager once the press is dragged,
        // never on a bare click.
        property point pressedAt
        property bool resizing: false
        onPressed: (mouse) => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            resizing = false
        }
        onPositionChanged: (mouse) => {
            if (resizing || !pressed || !WindowDrag.startsDrag(pressedAt, Qt.point(mouse.x, mouse.y)))
                return
            resizing = true
            handles.window.startSystemResize(edges)
        }
        containmentMask: QtObject {
            function contains(point: point) : bool {
                if (point.x < 0 || point.y < 0 || point.x >= handle.width || point.y >= handle.height)
                    return false
                const p = handle.mapToItem(handles, point.x, point.y)
                return (p.x < handles.band || p.y < handles.band
                        || p.x >= handles.width - handles.band || p.y >= handles.height - handles.band)
            }
        }
    }

    Handle {
        objectName: "resizeLeft"
        edges: Qt.LeftEdge
        x: 0; y: handles.band * 2
        width: handles.band; height: handles.height - 4 * handles.band
        cursorShape: Qt.SizeHorCursor
    }
    Handle {
        objectName: "resizeRight"
        edges: Qt.RightEdge
        x: handles.width - handles.band; y: handles.band * 2
        width: handles.band; height: handles.height - 4 * handles.band
        cursorShape: Qt.SizeHorCursor
    }
    Handle {
        objectName: "resizeTop"
        edges: Qt.TopEdge
        x: handles.band * 2; y: 0
        width: handles.width - 4 * handles.band; height: handles.band
        cursorShape: Qt.SizeVerCursor
    }
    Handle {
        objectName: "resizeBottom"
        edges: Qt.BottomEdge
        x: handles.band * 2; y: handles.height - handles.band
        width: handles.width - 4 * handles.band; height: handles.band
        cursorShape: Qt.SizeVerCursor
    }
    Handle {
        objectName: "resizeTopLeft"
        edges: Qt.TopEdge | Qt.LeftEdge
        x: 0; y: 0
        width: handles.band * 2; height: handles.band * 2
        cursorShape: Qt.SizeFDiagCursor
    }
    Handle {
        objectName: "resizeTopRight"
        edges: Qt.TopEdge | Qt.RightEdge
        x: handles.width - handles.band * 2; y: 0
        width: handles.band * 2; height: handles.band * 2
        cursorShape: Qt.SizeBDiagCursor
    }
    Handle {
        objectName: "resizeBottomLeft"
        edges: Qt.BottomEdge | Qt.LeftEdge
        x: 0; y: handles.height - handles.band * 2
        width: handles.band * 2; height: handles.band * 2
        cursorShape: Qt.SizeBDiagCursor
    }
    Handle {
        objectName: "resizeBottomRight"
        edges: Qt.BottomEdge | Qt.RightEdge
        x: handles.width - handles.band * 2; y: handles.height - handles.band * 2
        width: handles.band * 2; height: handles.band * 2
        cursorShape: Qt.SizeFDiagCursor
    }
}
