import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// Holds a tab's place until its form is part of this build.
Item {
    id: placeholder

    property string title

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            text: placeholder.title
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.DemiBold
        }
        PlainLabel {
            objectName: "placeholderNote"
            Layout.alignment: Qt.AlignHCenter
            text: "These settings are not available in this version yet."
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }
    }
}
