import QtQuick

// The active thread's messages, drawn from the chat view model `chat`.
Item {
    id: root
    property var chat
}
