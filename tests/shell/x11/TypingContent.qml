import QtQuick

// A panel content with one text field, for typing into a panel.
Item {
    property alias typed: field.text

    Rectangle {
        anchors.fill: parent
        anchors.margins: 20
        color: "white"

        TextInput {
            id: field
            objectName: "field"
            anchors.fill: parent
        }
    }
}
