import QtQuick
import Velmo.Theme
import Velmo.Controls

// An image of a message, decoded off the GUI thread and no larger than the
// frame needs; a placeholder while it loads or when the file cannot be read.
Column {
    id: view

    property string source
    property string filename
    readonly property alias image: picture
    readonly property bool isLoaded: picture.status === Image.Ready

    spacing: 4

    Image {
        id: picture
        visible: view.isLoaded
        width: visible ? Math.min(300, 200 * implicitWidth / Math.max(1, implicitHeight), implicitWidth) : 0
        height: visible ? width * implicitHeight / Math.max(1, implicitWidth) : 0
        source: view.source
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectFit
        // Decodes at twice the largest frame for sharp scaling, never at full size.
        sourceSize: Qt.size(600, 400)

        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: 8
            border.color: Theme.border
            border.width: 1
        }
    }

    Rectangle {
        visible: !view.isLoaded
        width: 200
        height: 120
        radius: 8
        color: Theme.fill

        Icon {
            anchors.centerIn: parent
            name: "photo"
            color: Theme.textTertiary
            size: 22
        }
    }

    PlainLabel {
        text: view.filename
        font: Theme.caption2
        color: Theme.textTertiary
    }
}
