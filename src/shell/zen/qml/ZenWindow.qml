import QtQuick
import QtQuick.Window
import Velmo.Zen

// The zen window: the video full screen, the hidden audio player, and the
// black cover that fades once the video really plays.
Window {
    id: root
    required property ZenModeWindowService service
    required property ZenPlayer videoPlayer
    required property ZenPlayer audioPlayer

    title: "Velmo Zen"
    color: "black"

    ZenPlayerView {
        width: 1
        height: 1
        player: root.audioPlayer
    }

    ZenPlayerView {
        objectName: "zenVideo"
        anchors.fill: parent
        player: root.videoPlayer
    }

    Rectangle {
        objectName: "zenOverlay"
        anchors.fill: parent
        color: "black"
        opacity: root.service.isVideoRevealed ? 0 : 1
        Behavior on opacity {
            enabled: root.service.animatesReveal
            NumberAnimation { duration: 1500; easing.type: Easing.InOutQuad }
        }

        // A video that failed to load leaves the cover on: it says why.
        Text {
            objectName: "zenFailure"
            anchors.centerIn: parent
            width: Math.min(parent.width - 80, 640)
            visible: text.length > 0
            text: root.videoPlayer.failureText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#d0d0d0"
            font.pixelSize: 18
        }
    }
}
