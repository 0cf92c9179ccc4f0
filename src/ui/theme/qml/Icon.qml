import QtQuick
import Velmo.Theme

// A symbol of the app's icon set by its symbol name, tinted with `color`.
Image {
    property string name
    property color color: Theme.textPrimary
    property real size: Theme.iconMedium

    width: size
    height: size
    sourceSize: Qt.size(size, size)
    fillMode: Image.PreserveAspectFit
    source: Theme.iconSource(name, color)
}
