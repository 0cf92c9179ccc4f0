import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Files

// One ordinary row: chevron or its space, the "+" of a file an agent wrote,
// the icon and the name. A tap folds a folder or selects (and opens) a file;
// folders take drops; every row but the project folder can be dragged out.
Rectangle {
    id: row

    required property ProjectViewModel viewModel
    required property string nodeId
    required property string name
    required property int depth
    required property bool isDirectory
    required property bool isExpanded
    required property bool isRoot
    required property bool isSelected
    required property int recency
    required property string iconName
    required property string iconColorName
    readonly property bool isDropTarget: dropArea.containsDrag

    objectName: "treeRow:" + name
    implicitHeight: content.implicitHeight + 8
    radius: Theme.radiusSmall
    color: isDropTarget ? Qt.rgba(Theme.accentText.r, Theme.accentText.g, Theme.accentText.b, 0.2)
         : isSelected ? Theme.selectionBackground : "transparent"
    border.width: isDropTarget ? 2 : 0
    border.color: Theme.accentText

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        x: Theme.spacingSmall + row.depth * 16
        spacing: Theme.spacingXSmall

        Item {
            width: 14; height: 14
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                visible: row.isDirectory
                name: row.isExpanded ? "chevron.down" : "chevron.right"
                size: 10
                color: Theme.textTertiary
            }
        }
        PlainLabel {
            objectName: "touchMark"
            visible: !row.isDirectory && row.recency >= 0
            anchors.verticalCenter: parent.verticalCenter
            text: "+"
            font.family: "monospace"
            font.bold: true
            font.pixelSize: Theme.fontSizeSmall
            color: FileTint.recencyColor(row.recency)
        }
        Icon {
            size: 16
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            color: FileTint.color(row.iconColorName)
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - x - Theme.spacingLarge)
            text: row.name
            elide: Text.ElideMiddle
        }
    }

    BusyIndicator {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 18; height: 18
        visible: row.viewModel.isDeleting && row.viewModel.nodeToDelete === row.nodeId
        running: visible
    }

    // The row's menu, below the row, for the keys (the Menu key, Shift+F10).
    function openMenu() {
        menu.popup(row, 0, row.height)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: row.isRoot ? null : dragProxy
        onClicked: mouseEvent => {
            if (mouseEvent.button === Qt.RightButton)
                menu.popup()
            else
                row.viewModel.activateRow(row.nodeId)
        }
    }

    // Dragged out as a file URL list; the project folder itself is never a drag source.
    Item {
        id: dragProxy
        objectName: "dragProxy"
        // Whether the row can be dragged at all: never the project folder.
        readonly property bool enabledForDrag: mouse.drag.target !== null
        Drag.active: mouse.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
        Drag.mimeData: ({ "text/uri-list": row.viewModel.fileUrlText(row.nodeId) })
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        enabled: row.isDirectory
        keys: ["text/uri-list"]
        onDropped: drop => {
            drop.accept(Qt.CopyAction)
            row.viewModel.handleDrop(drop.urls, row.nodeId)
        }
    }

    Menu {
        id: menu
        objectName: "treeRowMenu"
        MenuItem {
            text: "Show in File Manager"
            onTriggered: row.viewModel.reveal(row.nodeId)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "trashItem"
            text: "Move to Trash"
            enabled: !row.isRoot
            onTriggered: row.viewModel.requestDelete(row.nodeId)
        }
    }
}
