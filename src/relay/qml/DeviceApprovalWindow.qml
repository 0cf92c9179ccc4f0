import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Relay

// The pairing prompt: a small window above everything else that never blocks
// the app. Reject is the default button and Escape rejects.
Window {
    id: window

    required property DeviceApprovalPrompt prompt

    width: 420
    height: content.implicitHeight + 40
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    title: window.prompt.title
    color: Theme.panelBackground
    onClosing: window.prompt.reject()

    Shortcut { sequence: "Escape"; onActivated: window.prompt.reject() }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        PlainLabel {
            text: window.prompt.title
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.DemiBold
        }
        PlainLabel {
            objectName: "promptMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: window.prompt.message
        }
        PlainLabel {
            objectName: "promptPreviousFingerprint"
            visible: window.prompt.isKeyChange
            text: "Approved key: " + window.prompt.previousFingerprint
            font.family: "monospace"
            color: Theme.textSecondary
        }
        PlainLabel {
            objectName: "promptFingerprint"
            text: (window.prompt.isKeyChange ? "New key: " : "Key fingerprint: ") + window.prompt.fingerprint
            font.family: "monospace"
            color: Theme.textSecondary
        }
        PlainLabel {
            text: "Connecting through: " + window.prompt.transport
            color: Theme.textSecondary
        }
        PlainLabel {
            visible: window.prompt.showsAdminWarning
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Admin mode is on: this device will be able to run agents with your admin rights."
            color: Theme.warning
        }
        PlainLabel {
            text: "Rejects automatically in " + window.prompt.secondsLeft + " s"
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textTertiary
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            PlainButton {
                objectName: "approveButton"
                text: "Approve"
                fill: Theme.fill
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                onClicked: window.prompt.approve()
            }
            PlainButton {
                id: rejectButton
                objectName: "rejectButton"
                text: "Reject"
                // The default button.
                readonly property bool highlighted: true
                textColor: "white"
                fill: Theme.accent
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                onClicked: window.prompt.reject()
            }
        }
    }

    // The keys stay among the buttons; Reject has the keyboard, ringed, as
    // the prompt shows, and Return presses the button that has it.
    SheetFocus { sheet: content; first: rejectButton; onDismissed: window.prompt.reject() }
}
