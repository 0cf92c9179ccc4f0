import QtQuick
import QtQuick.Window
import Velmo.Theme
import Velmo.Chat
import ChatFixture

// The fixture thread in the message list. With the argument "open" the tool
// group and the changed files start opened, to look at their rows.
Window {
    width: 460
    height: 900
    visible: true
    color: Theme.panelBackground

    MessageListView {
        id: messages
        anchors.fill: parent
        chat: Fixture.chat
    }

    Timer {
        running: Qt.application.arguments.indexOf("open") >= 0
        interval: 300
        onTriggered: {
            const group = messages.listView.itemAtIndex(4)
            if (group)
                group.children[0].item.group.isExpanded = true
            const answer = messages.listView.itemAtIndex(3)
            if (answer)
                answer.children[1].isExpanded = true
        }
    }
}
