import QtQuick
import Velmo.Theme
import Velmo.Controls

// The project panel's content until its own view is wired in.
Item {
    PlainLabel {
        anchors.centerIn: parent
        text: qsTr("Project")
        color: Theme.textSecondary
    }
}
