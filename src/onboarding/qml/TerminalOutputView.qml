import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls

// A small terminal: the onboarding log in monospace on a dark panel, kept
// scrolled to its end, with a spinner while work runs.
Rectangle {
    id: root

    property string output
    property bool isRunning: false

    color: Qt.rgba(0.1, 0.1, 0.12, 1)
    radius: 8
    border.color: Qt.rgba(1, 1, 1, 0.7 * 0.3)
    border.width: 1
    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: log.implicitHeight + 24
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        SelectableText {
            id: log
            x: 12
            y: 12
            width: flick.width - 24
            wrapMode: Text.Wrap
            font.family: "monospace"
            font.pixelSize: 12
            color: root.output.length > 0 ? Qt.rgba(1, 1, 1, 0.95) : Qt.rgba(1, 1, 1, 0.7)
            text: root.output.length > 0 ? root.output : qsTr("Waiting for output...")
        }
    }

    // Every change of the log brings its end into view.
    onOutputChanged: Qt.callLater(function() {
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    })

    Spinner {
        visible: root.isRunning
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        scale: 0.6
    }
}
