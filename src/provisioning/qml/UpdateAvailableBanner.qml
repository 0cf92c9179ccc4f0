import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Provisioning

// A one-line notice that a newer Velmo exists, with "Update" (https addresses
// only) and a close button that hides it for a day. Takes no space once hidden.
Item {
    id: banner

    required property UpdateBannerModel model

    implicitWidth: row.implicitWidth + 32
    implicitHeight: model.shown ? row.implicitHeight + 16 : 0
    visible: opacity > 0
    opacity: model.shown ? 1 : 0
    clip: true

    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    Component.onCompleted: model.appeared()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0.145, 0.165, 0.22, 1)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        PlainLabel {
            objectName: "bannerMessage"
            Layout.fillWidth: true
            text: banner.model.messageText
            color: Qt.rgba(1, 1, 1, 0.95)
            font.pixelSize: 13
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        PlainButton {
            objectName: "updateButton"
            visible: banner.model.offersUpdate
            text: qsTr("Update")
            textColor: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            leftPadding: 8
            rightPadding: 8
            topPadding: 4
            bottomPadding: 4
            radius: 8
            fill: Theme.styleAccent
            onClicked: banner.model.openUpdate()
        }

        IconButton {
            objectName: "closeButton"
            iconName: "xmark"
            iconSize: 12
            frameSize: 20
            iconColor: Qt.rgba(1, 1, 1, 0.7)
            onClicked: banner.model.dismiss()
        }
    }
}
