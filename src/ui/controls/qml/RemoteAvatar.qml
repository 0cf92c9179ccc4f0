import QtQuick
import Qt5Compat.GraphicalEffects
import Velmo.Controls
import Velmo.Theme

// A round picture from an https address, or a coloured circle with a letter
// when there is none, it may not be loaded, or it fails; while it loads, the
// circle carries a small spinner.
Item {
    id: root

    property string url
    property real size: 32
    property string fallbackLetter
    property color backgroundColor: Theme.backgroundTertiary

    readonly property string source: RemoteImageUrl.source(url)
    readonly property bool loading: picture.status === Image.Loading
    readonly property bool showsPicture: picture.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        id: fallback
        objectName: "fallback"
        anchors.fill: parent
        radius: width / 2
        color: root.backgroundColor
        visible: !root.showsPicture

        Text {
            objectName: "letter"
            anchors.centerIn: parent
            text: root.fallbackLetter
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: Math.max(1, Math.round(root.size * 0.44))
            font.weight: Font.DemiBold
        }
    }

    Item {
        id: spinner
        objectName: "spinner"
        anchors.centerIn: parent
        width: root.size * 0.5
        height: width
        visible: root.loading

        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: spinner.width / 2 - width / 2
                width: Math.max(1.5, spinner.width * 0.12)
                height: spinner.height * 0.28
                radius: width / 2
                color: Theme.textTertiary
                opacity: 0.25 + 0.75 * index / 7
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: spinner.height / 2
                    angle: index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }

    Image {
        id: picture
        anchors.fill: parent
        source: root.source
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        visible: root.showsPicture
        // The software renderer has no shader effects: there the picture stays square.
        layer.enabled: picture.GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: picture.width
                height: picture.height
                radius: width / 2
            }
        }
    }
}
