import QtQuick
import Velmo.Theme

// A one-pixel rule between groups; horizontal unless `orientation` says otherwise.
Rectangle {
    property int orientation: Qt.Horizontal

    implicitWidth: orientation === Qt.Horizontal ? 0 : 1
    implicitHeight: orientation === Qt.Horizontal ? 1 : 0
    color: Theme.border
}
