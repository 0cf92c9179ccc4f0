import QtQuick

// A stand-in for the embedded chat that asks for a fixed least height.
Item {
    property var chat
    property real minimumHeight: 300
}
