import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The Mode tab: the active workspace's project folder and the agents' access level.
SettingsForm {
    id: tab

    required property SettingsViewModel viewModel

    FolderChooser {
        id: chooser
        title: "Select Project Directory"
        acceptLabel: "Select"
        onAccepted: tab.viewModel.projectDirectoryChosen(selectedFolder)
        onRejected: tab.viewModel.projectDirectoryChosen("")
    }

    SettingsSection {
        header: "Project Directory"
        footer: "The project directory determines which files are shown in the Project panel."

        RowLayout {
            objectName: "pathRow"
            visible: tab.viewModel.hasProjectDirectory
            Layout.fillWidth: true
            Icon { name: "folder.fill"; color: Theme.info; size: 16 }
            PlainLabel {
                objectName: "projectPath"
                Layout.fillWidth: true
                text: tab.viewModel.projectDirectoryPath
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            PlainButton {
                objectName: "clearFolder"
                iconName: "xmark.circle.fill"
                iconColor: Theme.textSecondary
                toolTipText: "Clear"
                onClicked: tab.viewModel.clearProjectDirectory()
            }
        }

        PlainButton {
            objectName: "folderButton"
            text: tab.viewModel.hasProjectDirectory ? "Change Folder" : "Select Folder"
            iconName: "folder.badge.plus"
            fill: Theme.fillStrong
            leftPadding: 10
            rightPadding: 10
            topPadding: 5
            bottomPadding: 5
            onClicked: chooser.open()
        }

        RowLayout {
            objectName: "folderWarning"
            visible: !tab.viewModel.hasProjectDirectory
            Layout.fillWidth: true
            spacing: 8
            Icon { name: "exclamationmark.triangle.fill"; color: Theme.warning; size: 14 }
            PlainLabel {
                Layout.fillWidth: true
                text: "Select a project folder to view files in the Project panel"
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.textSecondary
            }
        }
    }

    SettingsSection {
        header: "Access Level"
        footer: "This setting controls what the AI can access, not what files are shown in the Project panel."

        SettingsChoice {
            objectName: "userModePicker"
            title: "User Mode"
            options: tab.viewModel.userModeOptions
            current: tab.viewModel.userMode
            onChosen: value => tab.viewModel.userMode = value
        }

        PlainLabel {
            objectName: "userModeNotice"
            visible: text.length > 0
            Layout.fillWidth: true
            text: tab.viewModel.userModeNotice
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.warning
        }

        DescriptionRow {
            objectName: "userModeDescription"
            symbol: tab.viewModel.isAdminMode ? "exclamationmark.shield" : "checkmark.shield"
            symbolColor: tab.viewModel.isAdminMode ? Theme.warning : Theme.success
            text: tab.viewModel.userModeTitle
            detail: tab.viewModel.userModeDetail
        }
    }
}
