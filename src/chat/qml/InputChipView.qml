import QtQuick
import Velmo.Theme
import Velmo.Controls

// One chip above the chat input: an attached file with its thumbnail, a pasted
// text clip, or the voice transcript.
Chip {
    id: chip

    property string chipKind
    property string chipLabel
    property url thumbnail
    readonly property bool isClip: chipKind === "clip"
    readonly property bool isVoice: chipKind === "voice"

    height: 32
    text: chipLabel
    elide: chipKind === "file" ? Text.ElideMiddle : Text.ElideRight
    iconName: isClip ? "doc.on.clipboard" : isVoice ? "waveform" : ""
    iconColor: chipKind === "voice" ? Theme.accent : Theme.textPrimary
    leadingInset: chipKind === "file" ? 4 + 22 + 6 : 10
    fill: chipKind === "voice" ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) : Theme.backgroundSecondary
    border.color: chipKind === "voice" ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3) : Theme.border

    Item {
        visible: chip.chipKind === "file"
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        Image {
            id: thumb
            anchors.fill: parent
            source: chip.thumbnail
            sourceSize: Qt.size(44, 44)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        Icon {
            anchors.centerIn: parent
            visible: thumb.status !== Image.Ready
            name: "doc"
            size: 12
            color: Qt.rgba(1, 1, 1, 0.95)
        }
    }
}
