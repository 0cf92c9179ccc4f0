import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Relay

// The Mobile tab: the local relay's switch, state and connection token, the
// cloud relay's state, and the approved phones with their revoke buttons.
ScrollView {
    id: tab

    required property MobileRelayService relay

    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: tab.availableWidth
        spacing: 14

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 6
            PlainLabel { text: "Local Network"; font.weight: Font.DemiBold }
            RowLayout {
                Layout.fillWidth: true
                PlainLabel { Layout.fillWidth: true; text: "Allow phones on this network to connect" }
                Switch {
                    objectName: "localRelaySwitch"
                    checked: tab.relay.localRelayEnabled
                    onToggled: tab.relay.localRelayEnabled = checked
                }
            }
            PlainLabel {
                objectName: "localRelayStatus"
                text: tab.relay.localStatusText
                color: Theme.textSecondary
            }
            RowLayout {
                visible: tab.relay.localRelayRunning
                PlainLabel { text: "Connection token" }
                PlainLabel {
                    objectName: "connectionToken"
                    text: tab.relay.connectionToken
                    font.family: "monospace"
                    font.weight: Font.DemiBold
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Off by default. A phone needs this token and your approval of its key before it can do anything."
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.textTertiary
            }

            PlainLabel { Layout.topMargin: 10; text: "Cloud Relay"; font.weight: Font.DemiBold }
            PlainLabel {
                objectName: "cloudRelayStatus"
                text: tab.relay.cloudStatusText
                color: Theme.textSecondary
            }
            PlainLabel {
                objectName: "cloudPairingCode"
                visible: tab.relay.cloudPairingCode.length > 0
                text: tab.relay.cloudPairingCode
                font.family: "monospace"
                font.pixelSize: 28
                font.weight: Font.Bold
            }
            RowLayout {
                Button {
                    objectName: "cloudConnectButton"
                    visible: tab.relay.cloudCanConnect
                    text: "Connect Mobile"
                    onClicked: tab.relay.activateCloudRelay()
                }
                Button {
                    objectName: "cloudRetryButton"
                    visible: tab.relay.cloudCanRetry
                    text: "Retry"
                    onClicked: tab.relay.activateCloudRelay()
                }
                Button {
                    objectName: "cloudCancelButton"
                    visible: tab.relay.cloudCanCancel
                    text: "Cancel"
                    onClicked: tab.relay.deactivateCloudRelay()
                }
                Button {
                    objectName: "cloudDisconnectButton"
                    visible: tab.relay.cloudCanDisconnect
                    text: "Disconnect"
                    onClicked: tab.relay.deactivateCloudRelay()
                }
            }

            RowLayout {
                Layout.topMargin: 10
                Layout.fillWidth: true
                PlainLabel { Layout.fillWidth: true; text: "Approved Devices"; font.weight: Font.DemiBold }
                Button {
                    objectName: "revokeAllButton"
                    text: "Revoke All Devices"
                    enabled: deviceList.count > 0
                    onClicked: tab.relay.revokeAll()
                }
            }
            PlainLabel {
                visible: deviceList.count === 0
                text: "No devices approved yet."
                color: Theme.textTertiary
            }
            ListView {
                id: deviceList
                objectName: "deviceList"
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                interactive: false
                model: tab.relay.devices
                delegate: RowLayout {
                    required property string deviceId
                    required property string displayName
                    required property string fingerprint
                    required property string lastSeen
                    width: ListView.view.width
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        PlainLabel { text: displayName }
                        PlainLabel {
                            text: fingerprint + "  \u00B7  " + lastSeen
                            font.pixelSize: Theme.fontSizeCaption
                            font.family: "monospace"
                            color: Theme.textSecondary
                        }
                    }
                    Button {
                        text: "Revoke"
                        ToolTip.visible: hovered
                        ToolTip.text: "Revoke this device"
                        onClicked: tab.relay.revoke(deviceId)
                    }
                }
            }
        }
    }
}
