import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Recording

// The Developer tab: the "Smart Demo Recording" form. Every change is stored at once.
SettingsForm {
    id: tab

    required property DemoRecordingSettingsModel recording

    Component.onCompleted: tab.recording.loadConfig()

    component SpeedRow: RowLayout {
        id: speedRow
        property string label
        property string valueText
        property alias from: slider.from
        property alias to: slider.to
        property alias stepSize: slider.stepSize
        property real value
        property int valueWidth: 30
        signal moved(real value)
        Layout.fillWidth: true
        PlainLabel { text: speedRow.label }
        Slider {
            FocusRing {}
            id: slider
            objectName: speedRow.objectName + "Slider"
            Layout.fillWidth: true
            snapMode: Slider.SnapAlways
            value: speedRow.value
            onMoved: speedRow.moved(value)
        }
        PlainLabel {
            Layout.preferredWidth: speedRow.valueWidth
            horizontalAlignment: Text.AlignRight
            text: speedRow.valueText
            font.family: "monospace"
        }
    }

    SettingsSection {
        header: "Smart Demo Recording"
        SettingsSwitch {
            objectName: "enabled"
            label: "Enable Smart Demo Recording"
            checked: tab.recording.enabled
            onToggled: on => tab.recording.enabled = on
        }
        SettingsSwitch {
            objectName: "showIndicator"
            label: "Show recording indicator"
            checked: tab.recording.showIndicator
            onToggled: on => tab.recording.showIndicator = on
        }
    }

    SettingsSection {
        header: "Output"
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { text: "Output directory" }
            PlainLabel {
                objectName: "outputDirectoryPath"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: tab.recording.outputDirectory
                elide: Text.ElideMiddle
                color: Theme.textSecondary
            }
            Button {
                FocusRing {}
                objectName: "chooseOutputDirectory"
                text: "Choose..."
                onClicked: folderDialog.open()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; text: "Output aspect ratio" }
            ComboBox {
                FocusRing {}
                objectName: "aspectRatio"
                model: tab.recording.aspectRatioLabels
                currentIndex: tab.recording.aspectRatioIndex
                onActivated: index => tab.recording.aspectRatioIndex = index
                // The list is as wide as its widest choice, so none is cut short,
                // and moves in from the window's edge it would pass.
                popup.width: Math.min(Math.max(width, widestChoice() + popup.leftPadding + popup.rightPadding),
                                      Window.width - popup.leftMargin - popup.rightMargin)
                popup.leftMargin: Theme.spacingSmall
                popup.rightMargin: Theme.spacingSmall
                function widestChoice() {
                    const rows = popup.contentItem.contentItem.children
                    let widest = 0
                    for (let i = 0; i < rows.length; ++i)
                        widest = Math.max(widest, rows[i].implicitWidth)
                    return widest
                }
            }
        }
        SettingsSwitch {
            objectName: "autoProcess"
            label: "Auto-process on stop"
            checked: tab.recording.autoProcess
            onToggled: on => tab.recording.autoProcess = on
        }
    }

    SettingsSection {
        header: "Speed"
        SpeedRow {
            objectName: "aiSpeed"
            label: "AI response speed"
            from: 2; to: 16; stepSize: 1
            value: tab.recording.aiSpeed
            valueText: tab.recording.aiSpeedText
            onMoved: v => tab.recording.aiSpeed = v
        }
        SpeedRow {
            objectName: "idleSpeed"
            label: "Idle speed"
            from: 2; to: 8; stepSize: 1
            value: tab.recording.idleSpeed
            valueText: tab.recording.idleSpeedText
            onMoved: v => tab.recording.idleSpeed = v
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; text: "Min AI segment (sec)" }
            TextField {
                FocusRing {}
                objectName: "minAISegment"
                Layout.preferredWidth: 60
                text: tab.recording.minAISegmentText
                onEditingFinished: tab.recording.setMinAISegmentText(text)
            }
        }
    }

    SettingsSection {
        header: "Audio"
        SettingsSwitch {
            objectName: "includeAudio"
            label: "Include system audio"
            checked: tab.recording.includeAudio
            onToggled: on => tab.recording.includeAudio = on
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; text: "Background music" }
            ComboBox {
                FocusRing {}
                objectName: "musicPreset"
                model: tab.recording.musicPresetLabels
                currentIndex: tab.recording.musicPresetIndex
                onActivated: index => tab.recording.musicPresetIndex = index
            }
        }
        SpeedRow {
            objectName: "musicVolume"
            visible: tab.recording.showsMusicVolume
            label: "Music volume"
            from: 0; to: 1; stepSize: 0.1
            valueWidth: 40
            value: tab.recording.musicVolume
            valueText: tab.recording.musicVolumeText
            onMoved: v => tab.recording.musicVolume = v
        }
    }

    SettingsSection {
        header: "Post-Processing"
        SettingsSwitch {
            objectName: "burnCaptions"
            label: "Burn-in captions"
            checked: tab.recording.burnCaptions
            onToggled: on => tab.recording.burnCaptions = on
        }
        SettingsSwitch {
            objectName: "autoReposition"
            label: "Auto-reposition (9:16/1:1)"
            checked: tab.recording.autoReposition
            onToggled: on => tab.recording.autoReposition = on
        }
    }

    FolderChooser {
        id: folderDialog
        objectName: "outputFolderDialog"
        currentFolder: tab.recording.outputDirectoryUrl
        onAccepted: tab.recording.chooseOutputDirectory(selectedFolder)
    }
}
