import QtQuick
import Velmo.Theme
import Velmo.Controls

// A message that came from speech: "Voice message" or "Room message" with a
// still waveform; the transcript shows while the pointer is over the card.
Rectangle {
    id: card

    property var audio: ({})
    readonly property bool isHovered: hover.hovered
    readonly property color kindColor: audio.isRoom ? Theme.warning : Theme.accent
    readonly property bool showsTranscript: isHovered && (audio.transcript || "").length > 0

    implicitWidth: Math.max(header.implicitWidth + 24, showsTranscript ? Math.min(transcript.implicitWidth + 24, 360) : 0)
    implicitHeight: header.implicitHeight + 20 + (showsTranscript ? transcript.implicitHeight + 10 : 0)
    radius: 12
    color: Qt.rgba(kindColor.r, kindColor.g, kindColor.b, 0.12)
    border.color: Qt.rgba(kindColor.r, kindColor.g, kindColor.b, 0.25)
    border.width: 1
    clip: true

    Behavior on implicitHeight { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    HoverHandler { id: hover }

    Row {
        id: header
        x: 12
        y: 10
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: card.audio.symbol || "waveform"
            color: card.kindColor
            size: 14
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: card.audio.title || ""
            font: Theme.subheadline
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            spacing: 2
            Repeater {
                model: [6, 10, 14, 10, 6]
                Rectangle {
                    required property int modelData
                    anchors.verticalCenter: parent.verticalCenter
                    width: 2.5
                    height: modelData
                    radius: 1
                    color: Qt.rgba(card.kindColor.r, card.kindColor.g, card.kindColor.b, 0.6)
                }
            }
        }
    }

    PlainLabel {
        id: transcript
        x: 12
        y: header.y + header.height + 8
        width: Math.min(implicitWidth, 336)
        visible: card.showsTranscript
        opacity: card.showsTranscript ? 1 : 0
        text: "\"" + (card.audio.transcript || "") + "\""
        font.pixelSize: Theme.caption.pixelSize > 0 ? Theme.caption.pixelSize : Theme.fontSizeCaption
        font.italic: true
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
