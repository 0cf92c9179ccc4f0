import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// The graph panel's title row: symbol, title, counts, reset, reload and close.
// A press on the row moves the panel (the graph below drags its nodes): the
// window manager's move starts at the press, as on the other panels, so it
// ends with the release; the buttons take their own presses.
Item {
    id: toolbar

    property string countsText
    signal closeClicked()
    signal reloadClicked()
    signal resetViewClicked()
    signal moveRequested()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    // The symbol's tint follows the style: matrix green, rose gold, neutral grey, else blue.
    readonly property var symbolTints: ["#0a84ff", "#0a84ff", Qt.rgba(0, 1, 0.4, 1), "#0a84ff",
                                        Qt.rgba(0.878, 0.749, 0.722, 1), Qt.rgba(0.72, 0.72, 0.72, 1)]

    MouseArea {
        objectName: "moveArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: toolbar.moveRequested()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: Theme.spacingSM

        Icon {
            name: "point.3.connected.trianglepath.dotted"
            size: 20
            color: toolbar.symbolTints[Theme.layoutStyle] ?? "#0a84ff"
        }
        PlainLabel { text: qsTr("Knowledge Graph"); font: Theme.fontHeadline; color: Theme.textPrimary }
        PlainLabel {
            objectName: "countsLabel"
            text: toolbar.countsText
            font: Theme.fontCaption
            color: Theme.textTertiary
        }
        Item { Layout.fillWidth: true }
        IconButton {
            objectName: "resetButton"
            iconName: "arrow.up.left.and.down.right.magnifyingglass"
            iconSize: 16
            frameSize: 22
            toolTipText: "Reset zoom and pan"
            onClicked: toolbar.resetViewClicked()
        }
        IconButton {
            objectName: "reloadButton"
            iconName: "arrow.clockwise"
            iconSize: 16
            frameSize: 22
            toolTipText: "Reload"
            onClicked: toolbar.reloadClicked()
        }
        IconButton {
            objectName: "closeButton"
            iconName: "xmark.circle.fill"
            iconSize: 20
            iconColor: Theme.textTertiary
            onClicked: toolbar.closeClicked()
        }
    }
}
