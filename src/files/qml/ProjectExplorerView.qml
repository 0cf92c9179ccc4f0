import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Files

// The project explorer: header with refresh, search field, then the tree or
// the state that stands in for it; the Trash confirmation on top.
Item {
    id: explorer

    required property ProjectViewModel viewModel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMedium
            Layout.rightMargin: Theme.spacingMedium
            Layout.topMargin: Theme.spacingSmall
            spacing: Theme.spacingXSmall

            PlainLabel {
                objectName: "explorerTitle"
                Layout.fillWidth: true
                text: explorer.viewModel.headerTitle
                font: Theme.headline
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "adminBadge"
                visible: explorer.viewModel.isAdmin
                text: "Admin"
                font: Theme.caption
                color: Theme.textTertiary
            }
            IconButton {
                objectName: "refreshButton"
                iconName: "arrow.clockwise"
                frameSize: 22
                toolTipText: "Refresh"
                onClicked: explorer.viewModel.refresh()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMedium
            Layout.rightMargin: Theme.spacingMedium
            Layout.topMargin: Theme.spacingSmall
            Layout.bottomMargin: Theme.spacingSmall
            implicitHeight: 32
            radius: Theme.radiusSmall
            color: Theme.fieldBackground

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingSmall
                anchors.rightMargin: Theme.spacingSmall
                spacing: Theme.spacingSmall
                Icon { size: 16; name: "magnifyingglass"; color: Theme.textTertiary }
                TextField {
                    id: search
                    objectName: "explorerSearch"
                    Layout.fillWidth: true
                    placeholderText: "Search files..."
                    color: Theme.textPrimary
                    background: null
                    text: explorer.viewModel.searchQuery
                    onTextEdited: explorer.viewModel.searchQuery = text
                }
                IconButton {
                    objectName: "clearSearch"
                    visible: search.text.length > 0
                    iconName: "xmark.circle.fill"
                    iconColor: Theme.textTertiary
                    onClicked: explorer.viewModel.searchQuery = ""
                }
            }
        }

        // Why the last drop or Trash failed.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMedium
            Layout.rightMargin: Theme.spacingMedium
            Layout.bottomMargin: Theme.spacingSmall
            visible: explorer.viewModel.errorText.length > 0
            spacing: Theme.spacingXSmall

            PlainLabel {
                objectName: "explorerError"
                Layout.fillWidth: true
                text: explorer.viewModel.errorText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption2.pixelSize
                color: Theme.error
            }
            IconButton {
                objectName: "dismissExplorerError"
                iconName: "xmark.circle.fill"
                iconColor: Theme.textTertiary
                toolTipText: "Dismiss"
                onClicked: explorer.viewModel.dismissError()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ProjectTreeView {
                anchors.fill: parent
                visible: explorer.viewModel.hasFilteredRoot && !explorer.viewModel.isLoading
                         && explorer.viewModel.readFailure.length === 0
                viewModel: explorer.viewModel
            }

            Column {
                objectName: "explorerState"
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacingLarge
                spacing: Theme.spacingMedium
                visible: !(explorer.viewModel.hasFilteredRoot && !explorer.viewModel.isLoading) || state === "unreadable"

                readonly property string state: explorer.viewModel.projectFolder.length === 0 ? "noProject"
                    : explorer.viewModel.isLoading ? "loading"
                    : explorer.viewModel.readFailure.length > 0 ? "unreadable"
                    : explorer.viewModel.searchQuery.length > 0 ? "noResults" : "empty"
                readonly property bool noProject: state === "noProject"
                readonly property bool unreadable: state === "unreadable"
                readonly property bool noResults: state === "noResults"

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: parent.state === "loading"
                    running: visible
                }
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: parent.state !== "loading"
                    size: 40
                    name: parent.noProject || parent.unreadable ? "folder.badge.questionmark"
                        : parent.noResults ? "magnifyingglass" : "folder"
                    color: parent.noProject || parent.unreadable ? Theme.warning : Theme.textTertiary
                }
                PlainLabel {
                    objectName: "explorerStateTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: parent.state !== "loading"
                    font: Theme.headline
                    text: parent.state === "noProject" ? "No Project Selected"
                        : parent.state === "unreadable" ? "Cannot Read Folder"
                        : parent.state === "noResults" ? "No Results" : "Empty Directory"
                }
                PlainLabel {
                    objectName: "explorerStateMessage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: Theme.subheadline
                    color: Theme.textSecondary
                    text: parent.state === "loading" ? "Loading files..."
                        : parent.state === "noProject" ? "Select a project folder in Settings to browse files here."
                        : parent.state === "unreadable" ? explorer.viewModel.readFailure
                        : parent.state === "noResults" ? "No files match '" + explorer.viewModel.searchQuery + "'"
                        : "The selected project folder is empty."
                }
                PlainButton {
                    objectName: "openSettings"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: parent.noProject
                    iconName: "gear"
                    text: "Open Settings"
                    textColor: "white"
                    fill: Theme.accent
                    leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                    onClicked: explorer.viewModel.openSettings()
                }
            }
        }
    }

    Dialog {
        id: trashDialog
        objectName: "trashDialog"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingMedium, 320)
        modal: true
        visible: explorer.viewModel.showDeleteConfirmation
        title: explorer.viewModel.deleteTitle
        closePolicy: Popup.NoAutoClose
        focus: true

        // Modal: the keys stay in it, Move to Trash has the keyboard as it
        // opens (Return presses it), Escape cancels.
        SheetFocus { popup: trashDialog; first: trashConfirm; onDismissed: trashDialog.reject() }

        contentItem: PlainLabel {
            objectName: "trashMessage"
            text: explorer.viewModel.deleteMessage
            wrapMode: Text.Wrap
            // The dialog's own colours, as its title's: readable on its background.
            color: trashDialog.palette.windowText
        }
        footer: DialogButtonBox {
            PlainButton {
                id: trashConfirm
                objectName: "trashConfirm"
                text: "Move to Trash"
                textColor: "white"
                fill: Theme.error
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: explorer.viewModel.confirmDelete()
            }
            PlainButton {
                objectName: "trashCancel"
                text: "Cancel"
                fill: Theme.fill
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onRejected: explorer.viewModel.cancelDelete()
    }
}
