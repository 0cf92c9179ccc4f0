import QtQuick
import QtQuick.Controls.Basic as Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Rendering

// One block of code: a header with the language and a copy button on hover,
// then the code with line numbers in a scroll area (capped at
// `maxContentHeight` when it is above 0), and "Generating..." while it streams.
Item {
    id: block

    property string code
    property string language
    property bool isStreaming: false
    property real maxContentHeight: 0
    readonly property alias blockState: codeState
    readonly property alias codeArea: area
    readonly property alias gutterText: gutter.text
    readonly property alias copyButton: copyButton
    readonly property alias badge: badge

    implicitWidth: 320
    implicitHeight: header.height + area.height

    CodeBlockState {
        id: codeState
        code: block.code
        language: block.language
        document: codeText.textDocument
        hovering: hover.hovered
    }

    HoverHandler {
        id: hover
    }

    // The corners are rounded by the shapes themselves, not by a mask over a
    // layer: a layer costs every block its own texture and an extra pass on
    // each frame, which long answers with many blocks could not afford.
    Item {
        id: content
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.codeBackground
        }

        Item {
            id: header
            width: parent.width
            height: Math.max(label.implicitHeight, copyButton.implicitHeight) + 16
            clip: true

            // Rounded at the top only: the lower corners fall outside the header.
            Rectangle {
                width: parent.width
                height: parent.height + 8
                radius: 8
                color: Qt.rgba(Theme.backgroundPrimary.r, Theme.backgroundPrimary.g, Theme.backgroundPrimary.b, 0.5)
            }

            PlainLabel {
                id: label
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: codeState.headerLabel
                color: Theme.textSecondary
                font: Theme.caption
            }

            PlainButton {
                id: copyButton
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                opacity: codeState.showsCopyButton ? 1 : 0
                visible: opacity > 0
                spacing: 4
                iconName: codeState.copied ? "checkmark" : "doc.on.doc"
                iconSize: 12
                text: codeState.copied ? qsTr("Copied!") : ""
                textColor: codeState.copied ? Theme.success : Theme.textSecondary
                font: Theme.caption
                onClicked: codeState.copy()

                Behavior on opacity {
                    enabled: !codeState.hovering
                    NumberAnimation { duration: 200 }
                }
            }
        }

        Flickable {
            id: area
            y: header.height
            width: parent.width
            height: block.maxContentHeight > 0 ? Math.min(contentHeight, block.maxContentHeight) : contentHeight
            contentWidth: Math.max(codeRow.implicitWidth, width)
            contentHeight: codeRow.implicitHeight
            flickableDirection: block.maxContentHeight > 0 ? Flickable.HorizontalAndVerticalFlick
                                                           : Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Controls.ScrollBar.horizontal: Controls.ScrollBar {
                policy: area.contentWidth > area.width ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
            }
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                policy: area.contentHeight > area.height ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
            }

            Row {
                id: codeRow

                Item {
                    width: Math.max(30, gutter.implicitWidth) + 16
                    height: codeRow.height
                    clip: true

                    // Rounded at the block's lower left corner only.
                    Rectangle {
                        y: -8
                        width: parent.width + 8
                        height: parent.height + 8
                        radius: 8
                        color: Qt.rgba(Theme.backgroundPrimary.r, Theme.backgroundPrimary.g, Theme.backgroundPrimary.b, 0.3)
                    }

                    Text {
                        id: gutter
                        x: 8
                        y: 12
                        width: parent.width - 16
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        text: codeState.lineNumbers
                        color: Theme.textTertiary
                        font: MarkdownStyle.codeFont
                    }
                }

                TextEdit {
                    id: codeText
                    width: Math.max(implicitWidth, area.width - x)
                    leftPadding: 8
                    topPadding: 12
                    bottomPadding: 12
                    rightPadding: 12
                    readOnly: true
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    selectByKeyboard: true
                    wrapMode: TextEdit.NoWrap
                    color: Theme.codeText
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.textPrimary
                    font: MarkdownStyle.codeFont
                }
            }
        }

        Rectangle {
            id: badge
            visible: block.isStreaming
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: badgeRow.implicitWidth + 16
            height: badgeRow.implicitHeight + 16
            radius: 4
            color: Theme.backgroundSecondary

            Row {
                id: badgeRow
                x: 8
                y: 8
                spacing: 4
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    size: Theme.iconMedium * 0.6
                    running: badge.visible
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Generating...")
                    color: Theme.textSecondary
                    font: Theme.caption
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: 8
        border.width: 1
        border.color: Theme.codeBorder
    }
}
