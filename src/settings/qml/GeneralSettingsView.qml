import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The General tab: language, login and tray, features, notifications,
// workspaces, advanced and privacy switches, each written through at once.
SettingsForm {
    id: tab

    required property SettingsViewModel viewModel

    SettingsSection {
        objectName: "sectionStart"
        RowLayout {
            Layout.fillWidth: true
            PlainLabel { Layout.fillWidth: true; text: "Language" }
            ComboBox {
                FocusRing {}
                objectName: "languagePicker"
                model: tab.viewModel.localeOptions
                textRole: "name"
                valueRole: "value"
                // The options follow the languages' case order, so a value is its index.
                currentIndex: tab.viewModel.selectedLocale
                onActivated: index => tab.viewModel.selectedLocale = index
            }
        }
        SettingsSwitch {
            objectName: "launchAtLogin"
            label: "Launch at login"
            checked: tab.viewModel.launchAtLogin
            onToggled: on => tab.viewModel.launchAtLogin = on
        }
        PlainLabel {
            objectName: "autostartProblem"
            visible: text.length > 0
            Layout.fillWidth: true
            text: tab.viewModel.autostartProblem
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.warning
        }
        SettingsSwitch {
            objectName: "showInMenuBar"
            label: "Show in menu bar"
            enabled: tab.viewModel.trayAvailable
            checked: tab.viewModel.showInMenuBar
            onToggled: on => tab.viewModel.showInMenuBar = on
        }
        PlainLabel {
            objectName: "trayUnavailable"
            visible: !tab.viewModel.trayAvailable
            Layout.fillWidth: true
            text: "This desktop has no system tray, so Velmo cannot show its tray icon."
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }
    }

    SettingsSection {
        objectName: "sectionFeatures"
        header: "Features"
        footer: "When enabled, clicking a file in the Project Browser opens a preview panel."
        SettingsSwitch {
            objectName: "enableFileViewer"
            label: "Enable File Viewer"
            checked: tab.viewModel.enableFileViewer
            onToggled: on => tab.viewModel.enableFileViewer = on
        }
    }

    SettingsSection {
        objectName: "sectionNotifications"
        header: "Notifications"
        footer: "Plays a short sound when an agent completes its work, even if the panel is hidden."
        SettingsSwitch {
            objectName: "playCompletionSound"
            label: "Play sound when agent finishes"
            checked: tab.viewModel.playCompletionSound
            onToggled: on => tab.viewModel.playCompletionSound = on
        }
    }

    SettingsSection {
        objectName: "sectionWorkspaces"
        header: "Workspaces"
        footer: "Run up to 9 project workspaces simultaneously. Switch with Ctrl+Alt+1...9."
        SettingsSwitch {
            objectName: "multiOrg"
            label: "Multi-Org Mode"
            checked: tab.viewModel.isMultiOrgEnabled
            onToggled: on => tab.viewModel.isMultiOrgEnabled = on
        }
    }

    SettingsSection {
        objectName: "sectionAdvanced"
        header: "Advanced"
        footer: "Developer Mode shows internal organization files in the Project panel. Auto-reclaim ports stops older copies of Velmo that block relay/bridge ports on startup."
        SettingsSwitch {
            objectName: "developerMode"
            label: "Developer Mode"
            checked: tab.viewModel.developerMode
            onToggled: on => tab.viewModel.developerMode = on
        }
        SettingsSwitch {
            objectName: "autoReclaimPorts"
            label: "Auto-reclaim ports"
            checked: tab.viewModel.autoReclaimPorts
            onToggled: on => tab.viewModel.autoReclaimPorts = on
        }
    }

    SettingsSection {
        objectName: "sectionPrivacy"
        header: "Privacy"
        footer: "Helps us understand how the app is used. No personal data is collected."
        SettingsSwitch {
            objectName: "enableAnalytics"
            label: "Send anonymous usage analytics"
            checked: tab.viewModel.enableAnalytics
            onToggled: on => tab.viewModel.enableAnalytics = on
        }
    }

    Item { Layout.preferredHeight: 8 }
}
