import QtQuick
import QtQuick.Window
import Velmo.Theme
import Velmo.Chat
import ChatFixture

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
}
