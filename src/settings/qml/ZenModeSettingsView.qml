import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The Zen Mode tab: the toggle, the ambient video and the zen hotkey.
SettingsForm {
    id: tab

    required property HotkeySettingsViewModel hotkeys
    property ZenModeSettingsModel zen: ZenModeSettingsModel {}

    SettingsSection {
        PlainButton {
            objectName: "toggleZenMode"
            text: "Toggle Zen Mode"
            iconName: "sparkles.tv"
            fill: Theme.fillStrong
            leftPadding: 10
            rightPadding: 10
            onClicked: tab.zen.toggleZenMode()
        }
    }

    SettingsSection {
        header: "Ambient Video"
        footer: "The video displayed behind your panels when Zen Mode is active."
        SettingsChoice {
            objectName: "videoPicker"
            title: "Video"
            options: tab.zen.titles.map((name, value) => ({ "name": name, "value": value }))
            current: tab.zen.selectedIndex
            onChosen: value => tab.zen.selectIndex(value)
        }
    }

    SettingsSection {
        header: "Hotkey"
        footer: "Press this shortcut to activate or deactivate Zen Mode. ESC also exits."
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; Layout.alignment: Qt.AlignVCenter; text: "Toggle Zen Mode:" }
            PlainButton {
                objectName: "zenRecorder"
                readonly property int row: tab.hotkeys.zenModeRow
                readonly property bool recording: tab.hotkeys.recordingRow === row
                text: tab.hotkeys.labels[row] ?? ""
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
                onClicked: tab.hotkeys.toggleRecording(row)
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
    }
}
