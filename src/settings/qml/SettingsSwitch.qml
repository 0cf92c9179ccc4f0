import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// A labelled switch row; `toggled(on)` carries the user's change.
RowLayout {
    id: row

    property string label
    property bool checked
    property alias control: toggle
    signal toggled(bool on)

    Layout.fillWidth: true

    PlainLabel { Layout.fillWidth: true; text: row.label }

    Switch {
        id: toggle
        objectName: row.objectName + "Switch"
        checked: row.checked
        onToggled: row.toggled(checked)
        FocusRing { controlRadius: height / 2 }
    }
}
