import QtQuick
import Velmo.Theme
import Velmo.Controls

// Shown in place of the tabs while the app has no memory service.
Item {
    objectName: "unavailable"

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacingSM

        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "brain"; size: 32; color: Theme.textTertiary }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Memory service not initialized.")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSizeCallout
        }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Open a project to bootstrap the knowledge graph.")
            color: Theme.textTertiary
            font.pixelSize: Theme.fontSizeCaption
        }
    }
}
