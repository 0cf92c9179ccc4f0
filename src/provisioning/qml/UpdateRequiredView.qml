import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Provisioning

// Covers its host while the app's version is below the supported minimum; the
// only way on is the download button.
Rectangle {
    id: screen

    required property UpdateRequiredModel model

    color: Qt.rgba(0.078, 0.086, 0.118, 1)

    // Keys typed while it shows end here, not in the views it covers.
    Keys.onPressed: event => event.accepted = true

    // Swallows clicks and wheel events meant for what lies below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 24

        Item { Layout.fillHeight: true }

        PixelWaveText {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 200
            baseColor: Qt.rgba(1, 1, 1, 0.85)
            dimColor: Qt.rgba(1, 1, 1, 0.12)
            dotSize: 2.5
            dotSpacing: 3.5
            animating: screen.visible
        }

        PlainLabel {
            objectName: "versionLabel"
            Layout.alignment: Qt.AlignHCenter
            text: screen.model.versionLabel
            color: Qt.rgba(1, 1, 1, 0.45)
            font.pixelSize: 13
        }

        Item { implicitHeight: 16 }

        PlainLabel {
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Update Required")
            color: Qt.rgba(1, 1, 1, 0.95)
            font.pixelSize: 24
            font.weight: Font.DemiBold
        }

        PlainLabel {
            objectName: "forceMessage"
            visible: screen.model.forceMessage.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screen.model.forceMessage
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 15
        }

        PlainButton {
            objectName: "downloadButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Download Latest")
            textColor: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            leftPadding: 32
            rightPadding: 32
            topPadding: 8
            bottomPadding: 8
            radius: 12
            fill: Theme.styleAccent
            onClicked: screen.model.openDownload()
        }

        Item { Layout.fillHeight: true }
    }
}
