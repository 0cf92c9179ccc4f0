import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The Meetings tab: recognition language, capture tuning and the three
// things meeting capture needs, probed each time the tab is shown.
SettingsForm {
    id: tab

    required property SettingsViewModel viewModel
    required property MeetingSettingsModel meetings

    Component.onCompleted: Qt.callLater(tab.meetings.refreshPermissions)

    component ValueSlider: ColumnLayout {
        id: valueSlider
        property string label
        property string valueText
        property alias from: slider.from
        property alias to: slider.to
        property alias stepSize: slider.stepSize
        property real value
        signal moved(real value)
        Layout.fillWidth: true
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; text: valueSlider.label }
            PlainLabel { text: valueSlider.valueText; color: Theme.textSecondary; font.family: "monospace" }
        }
        Slider {
            FocusRing {}
            id: slider
            objectName: valueSlider.objectName + "Slider"
            Layout.fillWidth: true
            snapMode: Slider.SnapAlways
            value: valueSlider.value
            onMoved: valueSlider.moved(value)
        }
    }

    SettingsSection {
        header: "Language"
        footer: "Language used for speech-to-text during meetings and push-to-talk."
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; text: "Recognition Language" }
            ComboBox {
                FocusRing {}
                objectName: "recognitionLanguage"
                model: tab.viewModel.localeOptions
                textRole: "name"
                valueRole: "value"
                currentIndex: tab.viewModel.selectedLocale
                onActivated: index => tab.viewModel.selectedLocale = index
            }
        }
        PlainLabel {
            objectName: "languageNote"
            visible: text.length > 0
            Layout.fillWidth: true
            text: tab.meetings.languageNote
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.warning
        }
    }

    SettingsSection {
        header: "Transcription"
        footer: "Silence duration controls when mic segments are sent. Room interval controls how often system audio is transcribed."
        ValueSlider {
            objectName: "silenceDuration"
            label: "Silence before segment"
            valueText: tab.meetings.silenceDurationText
            from: 0.5; to: 5.0; stepSize: 0.5
            value: tab.meetings.silenceDuration
            onMoved: v => tab.meetings.silenceDuration = v
        }
        ValueSlider {
            objectName: "roomFlushInterval"
            label: "Room audio interval"
            valueText: tab.meetings.roomFlushIntervalText
            from: 5; to: 30; stepSize: 5
            value: tab.meetings.roomFlushInterval
            onMoved: v => tab.meetings.roomFlushInterval = v
        }
    }

    SettingsSection {
        header: "Audio"
        footer: "Uses the built-in mic instead of Bluetooth headphones to prevent switching to low-quality HFP mode."
        SettingsSwitch {
            objectName: "forceBuiltInMic"
            label: "Force built-in microphone"
            checked: tab.meetings.forceBuiltInMic
            onToggled: on => tab.meetings.forceBuiltInMic = on
        }
    }

    SettingsSection {
        header: "Advanced"
        footer: "Audio level below which sound is considered silence. Lower values are more sensitive."
        ValueSlider {
            objectName: "silenceThreshold"
            label: "Silence threshold (RMS)"
            valueText: tab.meetings.silenceThresholdText
            from: 0.005; to: 0.05; stepSize: 0.005
            value: tab.meetings.silenceThreshold
            onMoved: v => tab.meetings.silenceThreshold = v
        }
    }

    SettingsSection {
        header: "Permissions"
        footer: "A microphone and a speech model are required. Screen recording (an X11 display and ffmpeg with x11grab) is needed for system audio (room)."
        Repeater {
            model: tab.meetings.permissionRows
            delegate: RowLayout {
                required property var modelData
                objectName: "permission_" + modelData.title
                Layout.fillWidth: true
                Icon { Layout.preferredWidth: 20; name: modelData.symbol; color: Theme.textSecondary; size: 14 }
                PlainLabel { Layout.fillWidth: true; text: modelData.title }
                Icon {
                    name: modelData.granted ? "checkmark.circle.fill" : "xmark.circle.fill"
                    color: modelData.granted ? Theme.success : Theme.error
                    size: 12
                }
                PlainLabel {
                    text: modelData.status
                    font.pixelSize: Theme.fontSizeCaption
                    color: modelData.granted ? Theme.success : Theme.error
                }
            }
        }
    }

    Item { Layout.preferredHeight: 8 }
}
