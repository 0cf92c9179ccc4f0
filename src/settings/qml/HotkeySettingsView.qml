import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The Hotkey tab: the global hotkey switch, one recorder per recorded action,
// the fixed push-to-talk keys, Reset,
// and the fixed list of in-app shortcuts.
SettingsForm {
    id: tab

    required property HotkeySettingsViewModel hotkeys

    SettingsSection {
        header: "Global Hotkeys"
        footer: "Global hotkeys work from anywhere on an X11 desktop."

        SettingsSwitch {
            objectName: "hotkeysEnabled"
            label: "Enable global hotkeys"
            checked: tab.hotkeys.isEnabled
            onToggled: on => tab.hotkeys.isEnabled = on
        }

        Repeater {
            model: tab.hotkeys.rowTitles
            delegate: ColumnLayout {
                id: hotkeyRow
                required property int index
                required property string modelData
                Layout.fillWidth: true
                spacing: 2

                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel { Layout.fillWidth: true; text: hotkeyRow.modelData }
                    PlainButton {
                        objectName: "recorder" + hotkeyRow.index
                        readonly property bool recording: tab.hotkeys.recordingRow === hotkeyRow.index
                        text: tab.hotkeys.labels[hotkeyRow.index] ?? ""
                        implicitWidth: 160
                        topPadding: 5
                        bottomPadding: 5
                        fill: Theme.fillStrong
                        radius: 8
                        contentItem: PlainLabel {
                            horizontalAlignment: Text.AlignHCenter
                            text: parent.text
                            font.family: "monospace"
                        }
                        onClicked: tab.hotkeys.toggleRecording(hotkeyRow.index)
                        Rectangle {
                            anchors.fill: parent
                            visible: parent.recording
                            color: "transparent"
                            radius: 8
                            border.width: 2
                            border.color: Theme.accent
                        }
                    }
                }
                PlainLabel {
                    objectName: "message" + hotkeyRow.index
                    visible: tab.hotkeys.messageRow === hotkeyRow.index && text.length > 0
                    Layout.alignment: Qt.AlignRight
                    text: tab.hotkeys.message
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.warning
                }
            }
        }

        Repeater {
            model: tab.hotkeys.fixedRows
            delegate: RowLayout {
                required property int index
                required property var modelData
                Layout.fillWidth: true
                PlainLabel { Layout.fillWidth: true; text: modelData.title }
                PlainLabel {
                    objectName: "fixedKeys" + index
                    Layout.preferredWidth: 160
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData.keys
                    font.family: "monospace"
                    color: Theme.textSecondary
                }
            }
        }

        PlainButton {
            objectName: "resetHotkeys"
            text: "Reset All to Default"
            enabled: tab.hotkeys.canReset
            fill: Theme.fillStrong
            leftPadding: 10
            rightPadding: 10
            topPadding: 5
            bottomPadding: 5
            onClicked: tab.hotkeys.resetToDefaults()
        }
    }

    SettingsSection {
        objectName: "unavailableSection"
        visible: tab.hotkeys.unavailableText.length > 0
        RowLayout {
            Layout.fillWidth: true
            Icon { name: "exclamationmark.triangle"; color: Theme.warning; size: 16 }
            PlainLabel {
                objectName: "unavailableText"
                Layout.fillWidth: true
                text: tab.hotkeys.unavailableText
                wrapMode: Text.WordWrap
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: "Global hotkeys need an X11 session. Under Wayland, bind a desktop shortcut to launch Velmo instead; a second launch shows the running app."
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }
    }

    SettingsSection {
        header: "In-App Shortcuts"
        footer: "These shortcuts work when Velmo is focused."
        Repeater {
            model: tab.hotkeys.inAppShortcuts
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                PlainLabel {
                    Layout.preferredWidth: 120
                    text: modelData.keys
                    font.family: "monospace"
                    color: Theme.textSecondary
                }
                PlainLabel { Layout.fillWidth: true; text: modelData.what }
            }
        }
    }

    Item { Layout.preferredHeight: 8 }
}
