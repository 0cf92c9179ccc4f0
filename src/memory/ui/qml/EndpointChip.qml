import QtQuick
import Velmo.Theme
import Velmo.Controls

// A relation end: its type's dot and name, or "missing" when no entity has the id.
Row {
    property bool found
    property string typeName
    property color typeColor

    spacing: 4
    Rectangle { visible: parent.found; width: 6; height: 6; radius: 3; color: parent.typeColor; anchors.verticalCenter: parent.verticalCenter }
    PlainLabel {
        text: parent.found ? parent.typeName : qsTr("missing")
        color: parent.found ? Theme.textPrimary : Theme.textTertiary
        font.pixelSize: Theme.fontSizeSmall
    }
}
