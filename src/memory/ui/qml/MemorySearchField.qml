import QtQuick
import Velmo.Theme
import Velmo.Controls

// The one-line search box above an inspector list. `text` is the caller's;
// every keystroke reports it through `edited`.
Rectangle {
    id: field

    property string text
    property string placeholder
    signal edited(string text)

    implicitWidth: 200
    implicitHeight: 26
    radius: 6
    color: Qt.rgba(Theme.cardBackground.r, Theme.cardBackground.g, Theme.cardBackground.b, Theme.cardBackground.a * 0.6)
    border.width: 0.5
    border.color: Qt.rgba(Theme.cardBorder.r, Theme.cardBorder.g, Theme.cardBorder.b, Theme.cardBorder.a * 0.4)

    Icon {
        id: glass
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingSM
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 12
        color: Theme.textTertiary
    }

    TextInput {
        id: input
        objectName: "searchInput"
        anchors.left: glass.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSM
        anchors.verticalCenter: parent.verticalCenter
        text: field.text
        color: Theme.textPrimary
        font.pixelSize: Theme.fontSizeCaption
        selectByMouse: true
        clip: true
        onTextEdited: field.edited(text)
    }

    PlainLabel {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: field.placeholder
        color: Theme.textTertiary
        font.pixelSize: Theme.fontSizeCaption
        elide: Text.ElideRight
    }
}
