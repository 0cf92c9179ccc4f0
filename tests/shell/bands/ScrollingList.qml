import QtQuick
import QtQuick.Controls

// A panel content that is one long list filling the panel, with its scroll
// bar along the content's right edge.
ListView {
    id: list
    objectName: "list"
    clip: true
    model: 200
    delegate: Text {
        required property int index
        width: ListView.view.width
        height: 24
        text: "Row " + index
    }
    ScrollBar.vertical: ScrollBar {
        objectName: "scrollBar"
        policy: ScrollBar.AlwaysOn
    }
}
