import QtQuick

// The rows of a key/value model (roles name, value, monospaced) as KeyValueRows.
Column {
    id: rows

    property var model

    spacing: 4

    Repeater {
        model: rows.model
        KeyValueRow {
            required property string name
            required property string value
            required property bool monospaced
            objectName: "row:" + name
            width: rows.width
            keyText: name
            valueText: value
            mono: monospaced
        }
    }
}
