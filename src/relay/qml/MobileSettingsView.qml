import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Relay

// The Mobile tab: the local relay's switch, state and connection token, the
// cloud relay's state with its pairing code, and the approved phones with
// their revoke buttons. Without a relay (null) it shows the relay as disabled.
ScrollView {
    id: tab

    property MobileRelayService relay: null
    readonly property bool hasRelay: relay !== null

    function toneColor(tone) {
        switch (tone) {
        case "green": return Theme.success
        case "orange": return Theme.warning
        case "red": return Theme.error
        case "tertiary": return Theme.textTertiary
        default: return Theme.textSecondary
        }
    }

    contentWidth: availableWidth
    clip: true

    // "Last seen" counts from now: the rows are worked out again as the tab
    // shows, when the relay arrives and every minute while the tab is open.
    onRelayChanged: if (hasRelay) relay.refreshDevices()
    Component.onCompleted: if (hasRelay) relay.refreshDevices()

    ColumnLayout {
        width: tab.availableWidth
        spacing: 14

        Timer {
            objectName: "lastSeenTick"
            interval: 60000
            repeat: true
            running: tab.hasRelay && tab.visible
            onTriggered: tab.relay.refreshDevices()
        }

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
                    enabled: tab.hasRelay
                    checked: tab.hasRelay && tab.relay.localRelayEnabled
                    onToggled: tab.relay.localRelayEnabled = checked
                }
            }
            PlainLabel {
                objectName: "localRelayStatus"
                text: tab.hasRelay ? tab.relay.localStatusText : "Off \u2014 phones on your network cannot connect"
                color: Theme.textSecondary
            }
            PlainLabel {
                objectName: "localRelayPeerNotice"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                visible: text.length > 0
                text: tab.hasRelay ? tab.relay.localPeerNotice : ""
                color: Theme.textSecondary
            }
            RowLayout {
                visible: tab.hasRelay && tab.relay.localRelayRunning
                PlainLabel { text: "Connection token" }
                PlainLabel {
                    objectName: "connectionToken"
                    text: tab.hasRelay ? tab.relay.connectionToken : ""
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
            RowLayout {
                objectName: "cloudStatusRow"
                Layout.fillWidth: true
                spacing: 6
                Spinner {
                    objectName: "cloudSpinner"
                    visible: tab.hasRelay && tab.relay.cloudStatusSymbol.length === 0
                    size: 14
                    color: statusText.color
                }
                Icon {
                    objectName: "cloudStatusIcon"
                    visible: !tab.hasRelay || tab.relay.cloudStatusSymbol.length > 0
                    name: tab.hasRelay ? tab.relay.cloudStatusSymbol : "icloud.slash"
                    size: 14
                    color: statusText.color
                }
                PlainLabel {
                    id: statusText
                    objectName: "cloudRelayStatus"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: tab.hasRelay ? tab.relay.cloudStatusText : "Cloud relay disabled"
                    color: tab.toneColor(tab.hasRelay ? tab.relay.cloudStatusTone : "tertiary")
                }
            }
            ColumnLayout {
                objectName: "pairingBlock"
                visible: tab.hasRelay && tab.relay.cloudPairingCode.length > 0
                spacing: 12
                Row {
                    objectName: "cloudPairingCode"
                    readonly property string text: tab.hasRelay ? tab.relay.cloudPairingCode : ""
                    Repeater {
                        model: tab.hasRelay ? tab.relay.cloudPairingCharacters : []
                        delegate: Item {
                            required property string modelData
                            objectName: "codeBox"
                            width: 40
                            height: 44
                            Rectangle {
                                x: 2
                                width: 36
                                height: 44
                                radius: 6
                                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
                                PlainLabel {
                                    anchors.centerIn: parent
                                    text: modelData
                                    font.family: "monospace"
                                    font.pixelSize: 28
                                    font.weight: Font.Bold
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Button {
                        objectName: "copyCodeButton"
                        text: "Copy Code"
                        icon.source: "image://icon/doc.on.doc"
                        icon.color: palette.buttonText
                        onClicked: tab.relay.copyPairingCode()
                    }
                    Button {
                        objectName: "pairingCancelButton"
                        text: "Cancel"
                        onClicked: tab.relay.deactivateCloudRelay()
                    }
                }
            }
            RowLayout {
                Button {
                    objectName: "cloudConnectButton"
                    visible: tab.hasRelay && tab.relay.cloudCanConnect
                    text: "Connect Mobile"
                    onClicked: tab.relay.activateCloudRelay()
                }
                Button {
                    objectName: "cloudRetryButton"
                    visible: tab.hasRelay && tab.relay.cloudCanRetry
                    text: "Retry"
                    onClicked: tab.relay.activateCloudRelay()
                }
                Button {
                    objectName: "cloudCancelButton"
                    visible: tab.hasRelay && tab.relay.cloudCanCancel && tab.relay.cloudPairingCode.length === 0
                    text: "Cancel"
                    onClicked: tab.relay.deactivateCloudRelay()
                }
                Button {
                    objectName: "cloudDisconnectButton"
                    visible: tab.hasRelay && tab.relay.cloudCanDisconnect
                    text: "Disconnect"
                    onClicked: tab.relay.deactivateCloudRelay()
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Connect your iPhone to control Velmo remotely via the cloud relay."
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.textSecondary
            }

            PlainLabel { Layout.topMargin: 10; text: "Approved Devices"; font.weight: Font.DemiBold }
            RowLayout {
                objectName: "noDevicesRow"
                visible: deviceList.count === 0
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "lock.shield"; size: 14; color: Theme.textSecondary }
                PlainLabel {
                    objectName: "noDevicesText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "No devices paired yet. New devices require your approval before connecting."
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.textSecondary
                }
            }
            ListView {
                id: deviceList
                objectName: "deviceList"
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                interactive: false
                spacing: 8
                model: tab.hasRelay ? tab.relay.devices : null
                delegate: RowLayout {
                    required property string deviceId
                    required property string displayName
                    required property string idText
                    required property string fingerprint
                    required property string lastSeen
                    objectName: "deviceRow"
                    width: ListView.view.width
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel { objectName: "deviceName"; text: displayName; font.weight: Font.Medium }
                        PlainLabel {
                            objectName: "deviceId"
                            text: idText
                            font.pixelSize: Theme.fontSizeCaption
                            font.family: "monospace"
                            color: Theme.textTertiary
                        }
                        PlainLabel {
                            objectName: "deviceLastSeen"
                            visible: lastSeen.length > 0
                            text: lastSeen
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.textSecondary
                        }
                        PlainLabel {
                            text: fingerprint
                            font.pixelSize: Theme.fontSizeCaption
                            font.family: "monospace"
                            color: Theme.textTertiary
                        }
                    }
                    IconButton {
                        objectName: "revokeDeviceButton"
                        Layout.alignment: Qt.AlignVCenter
                        iconName: "trash"
                        iconColor: Theme.error
                        frameSize: 24
                        toolTipText: "Revoke this device"
                        onClicked: tab.relay.revoke(deviceId)
                    }
                }
            }
            PlainButton {
                objectName: "revokeAllButton"
                visible: deviceList.count > 0
                text: "Revoke All Devices"
                textColor: Theme.error
                font.pixelSize: Theme.fontSizeCaption
                onClicked: tab.relay.revokeAll()
            }
            PlainLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Devices that have completed the cryptographic handshake. Revoke to require re-pairing."
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.textSecondary
            }
        }
    }
}
