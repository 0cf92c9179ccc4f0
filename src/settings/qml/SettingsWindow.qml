import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings
import Velmo.Recording

// The settings window: a row of tabs over the selected tab's form, at one
// fixed size whichever tab is shown.
Window {
    id: root

    required property SettingsViewModel viewModel
    required property SettingsTabsModel tabs
    required property HotkeySettingsViewModel hotkeys
    required property AIProviderSettingsModel providers
    required property MeetingSettingsModel meetings
    required property DemoRecordingSettingsModel recording
    // The phone relay (Velmo.Relay's MobileRelayService), null while the app has none.
    property QtObject mobile: null
    property string currentKey: "general"

    title: "Settings"
    width: 550
    height: 480
    minimumWidth: 550
    maximumWidth: 550
    minimumHeight: 480
    maximumHeight: 480
    color: Theme.panelBackground

    // Escape closes the window as its close button does; while a hotkey is
    // recorded the recorder takes the key (it cancels the recording).
    function focusTab(row) {
        const button = tabButtons.itemAt(row)
        if (button)
            button.forceActiveFocus(Qt.TabFocusReason)
    }

    Shortcut {
        sequence: "Escape"
        onActivated: root.close()
    }

    // A tab that went away (Developer) leaves its neighbour selected.
    Connections {
        target: root.tabs
        function onCountChanged() {
            if (root.tabs.indexOf(root.currentKey) < 0)
                root.currentKey = "about"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            objectName: "tabRow"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            spacing: 0

            Repeater {
                id: tabButtons
                model: root.tabs
                delegate: PlainButton {
                    required property int index
                    required property string key
                    required property string label
                    required property string symbol
                    objectName: "tab_" + key
                    // The arrows go along the row as Tab does.
                    Keys.onLeftPressed: root.focusTab(index - 1)
                    Keys.onRightPressed: root.focusTab(index + 1)
                    // As wide as its label and a margin, so every label shows whole.
                    width: Math.max(44, tabLabel.implicitWidth + 10)
                    height: 46
                    radius: Theme.radiusSmall
                    fill: root.currentKey === key ? Theme.fillStrong : "transparent"
                    contentItem: Column {
                        spacing: 2
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: symbol
                            size: 18
                            color: root.currentKey === key ? Theme.accent : Theme.textSecondary
                        }
                        PlainLabel {
                            id: tabLabel
                            objectName: "tabLabel"
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: label
                            font.pixelSize: 10
                            color: root.currentKey === key ? Theme.textPrimary : Theme.textSecondary
                        }
                    }
                    onClicked: root.currentKey = key
                }
            }
        }

        Divider { Layout.fillWidth: true; Layout.topMargin: 6 }

        Loader {
            objectName: "tabContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (root.currentKey) {
                case "general": return generalTab
                case "mode": return modeTab
                case "layout": return layoutTab
                case "aiProvider": return providerTab
                case "meetings": return meetingsTab
                case "mobile": return mobileTab
                case "hotkey": return hotkeyTab
                case "zenMode": return zenTab
                case "developer": return developerTab
                default: return aboutTab
                }
            }
        }
    }

    Component { id: generalTab; GeneralSettingsView { viewModel: root.viewModel } }
    Component { id: modeTab; ModeSettingsView { viewModel: root.viewModel } }
    Component { id: layoutTab; LayoutSettingsView { viewModel: root.viewModel } }
    Component { id: providerTab; AIProviderSettingsView { viewModel: root.viewModel; providers: root.providers } }
    Component { id: meetingsTab; MeetingSettingsView { viewModel: root.viewModel; meetings: root.meetings } }
    Component {
        id: mobileTab
        Loader {
            objectName: "mobileTab"
            Component.onCompleted: setSource("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml", { relay: root.mobile })
            // A relay that starts while the tab is open shows at once.
            onLoaded: item.relay = Qt.binding(() => root.mobile)
        }
    }
    Component { id: hotkeyTab; HotkeySettingsView { hotkeys: root.hotkeys } }
    Component { id: developerTab; DemoRecordingSettingsView { recording: root.recording } }
    Component { id: zenTab; ZenModeSettingsView { hotkeys: root.hotkeys } }
    Component { id: aboutTab; AboutSettingsView { versionLabel: root.viewModel.versionLabel } }
}
