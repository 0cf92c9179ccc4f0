import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// The chat panel's content until the orchestrator sidebar takes its place: the
// active thread's messages, what the agent is doing, and an input line.
Item {
    id: root

    required property QtObject chat
    required property var messages

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingM
        spacing: Theme.spacingS

        PlainLabel {
            text: qsTr("Chat")
            font: Theme.headline
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.spacingS
            model: root.messages
            onCountChanged: positionViewAtEnd()

            delegate: Card {
                required property string role
                required property string text
                width: ListView.view.width
                height: body.implicitHeight + 2 * Theme.spacingS

                SelectableText {
                    id: body
                    anchors.fill: parent
                    anchors.margins: Theme.spacingS
                    text: parent.text
                    color: parent.role === "user" ? Theme.textPrimary : Theme.textSecondary
                }
            }
        }

        PlainLabel {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.chat ? root.chat.activityText : ""
            color: Theme.textSecondary
        }

        PlainLabel {
            Layout.fillWidth: true
            visible: root.chat && root.chat.hasError
            text: root.chat ? root.chat.errorText : ""
            color: Theme.error
            wrapMode: Text.Wrap
        }

        Surface {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(36, input.implicitHeight + 2 * Theme.spacingS)
            fill: Theme.surfaceBackground
            radius: Theme.radiusSmall
            border.width: 1
            border.color: Theme.accentBorder

            TextInput {
                id: input
                anchors.fill: parent
                anchors.margins: Theme.spacingS
                verticalAlignment: TextInput.AlignVCenter
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeBody
                selectByMouse: true
                focus: true
                text: root.chat ? root.chat.inputText : ""
                onTextEdited: root.chat.inputText = text
                onAccepted: root.chat.submit()
            }
        }
    }
}
