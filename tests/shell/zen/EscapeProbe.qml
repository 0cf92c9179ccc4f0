import QtQuick
import QtQuick.Window

// A panel-like window that counts the Escape presses that reach it.
Window {
    id: probe
    property int escapes: 0
    width: 300
    height: 200
    visible: true
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    Item {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: probe.escapes++
    }
}
