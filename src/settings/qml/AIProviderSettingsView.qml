import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The AI Provider tab: the tool choice with where it was found, each tool's
// version row and update, and the developer-mode upstream section.
SettingsForm {
    id: tab

    required property SettingsViewModel viewModel
    required property AIProviderSettingsModel providers

    function toneColor(tone) {
        return tone === "error" ? Theme.error : tone === "success" ? Theme.success : Theme.textSecondary
    }

    Component.onCompleted: Qt.callLater(tab.providers.refreshStatus)

    SettingsSection {
        header: "Provider Selection"
        footer: tab.providers.switchNote

        PlainLabel { text: "AI Provider"; font.weight: Font.DemiBold }
        Repeater {
            model: tab.providers.providerOptions
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                RadioButton {
                    FocusRing {}
                    id: radio
                    objectName: "provider_" + modelData.value
                    Layout.fillWidth: true
                    enabled: !tab.providers.isBusy
                    checked: tab.viewModel.selectedProvider === modelData.value
                    // A text keeps the indicator at the leading edge.
                    text: modelData.name
                    contentItem: PlainLabel {
                        leftPadding: radio.indicator.width + radio.spacing
                        text: modelData.name
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: tab.viewModel.selectedProvider = modelData.value
                }
                Icon {
                    visible: modelData.checked
                    name: modelData.found ? "checkmark.circle.fill" : "xmark.circle.fill"
                    color: modelData.found ? Theme.success : Theme.error
                    size: 14
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { Layout.alignment: Qt.AlignTop; name: "info.circle.fill"; color: Theme.info; size: 16 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                PlainLabel { text: tab.providers.selectedText; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.Medium }
                PlainLabel { text: tab.providers.binaryText; font.pixelSize: Theme.fontSizeCaption; color: Theme.textSecondary }
                SelectableText {
                    objectName: "pathText"
                    Layout.fillWidth: true
                    text: tab.providers.pathText
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.textSecondary
                }
            }
        }

        RowLayout {
            visible: tab.providers.isSwitchingProvider
            Spinner { size: 12 }
            PlainLabel { text: "Switching provider..."; font.pixelSize: Theme.fontSizeCaption; color: Theme.textSecondary }
        }
    }

    SettingsSection {
        header: "Versions"
        footer: tab.providers.lastCheckedText

        Repeater {
            model: tab.providers.versionRows
            delegate: RowLayout {
                required property var modelData
                objectName: "versionRow_" + modelData.provider
                Layout.fillWidth: true
                PlainLabel { Layout.fillWidth: true; text: modelData.name }
                PlainLabel {
                    objectName: "versionText"
                    text: modelData.text
                    font.pixelSize: Theme.fontSizeCaption
                    color: tab.toneColor(modelData.tone)
                }
                Icon {
                    visible: modelData.mark === "check" || modelData.mark === "blocked" || modelData.mark === "belowMinimum"
                    name: modelData.mark === "check" ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                    color: modelData.mark === "check" ? Theme.success : modelData.mark === "blocked" ? Theme.error : Theme.warning
                    size: 12
                    ToolTip.visible: modelData.help.length > 0 && hover.hovered
                    ToolTip.text: modelData.help
                    HoverHandler { id: hover }
                }
                Spinner { visible: modelData.mark === "updating"; size: 12 }
                PlainButton {
                    visible: modelData.mark === "update"
                    text: "Update"
                    font.pixelSize: Theme.fontSizeCaption
                    fill: Theme.fillStrong
                    leftPadding: 8; rightPadding: 8; topPadding: 2; bottomPadding: 2
                    onClicked: tab.providers.updateCLI(modelData.provider)
                }
            }
        }

        PlainButton {
            objectName: "checkForUpdates"
            enabled: !tab.providers.isCheckBusy
            text: "Check for Updates"
            iconName: tab.providers.isCheckBusy ? "" : "arrow.clockwise"
            fill: Theme.fillStrong
            leftPadding: 10; rightPadding: 10; topPadding: 5; bottomPadding: 5
            onClicked: tab.providers.refreshStatus()
            Spinner {
                visible: tab.providers.isCheckBusy
                size: 12
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.left
                anchors.rightMargin: 4
            }
        }
    }

    SettingsSection {
        objectName: "upstreamSection"
        visible: tab.providers.showsUpstream
        header: "Upstream (Dev) — Visible in Developer Mode"
        footer: "Shows the latest version available from the provider. Update cli-versions.json in Resources to approve a version for users."

        Repeater {
            model: tab.providers.upstreamRows
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel { Layout.fillWidth: true; text: modelData.name; font.weight: Font.Medium }
                    PlainLabel {
                        objectName: "upstreamText"
                        text: modelData.upstreamText
                        font.pixelSize: Theme.fontSizeCaption
                        // "Unknown" is a word, in the app's own face; only a version is monospaced.
                        font.family: modelData.hasUpstream ? "monospace" : Qt.application.font.family
                        color: modelData.hasUpstream ? Theme.textSecondary : Theme.textTertiary
                    }
                    Badge { visible: modelData.isNew; text: "NEW"; textColor: Theme.warning; font.bold: true; font.pixelSize: 9 }
                }
                RowLayout {
                    spacing: 12
                    RowLayout {
                        visible: modelData.installedText.length > 0
                        Icon { name: "internaldrive"; size: 11; color: Theme.textSecondary }
                        PlainLabel { text: modelData.installedText; font.pixelSize: Theme.fontSizeCaption; color: Theme.textSecondary }
                    }
                    Icon { name: "checkmark.seal"; size: 11; color: Theme.textSecondary }
                    PlainLabel {
                        text: modelData.approvedText
                        font.pixelSize: Theme.fontSizeCaption
                        color: modelData.approvedKnown ? Theme.textSecondary : Theme.textTertiary
                    }
                }
                PlainButton {
                    visible: modelData.notesText.length > 0
                    iconName: modelData.expanded ? "chevron.down" : "chevron.right"
                    iconSize: 10
                    text: modelData.notesText + (modelData.hasBreaking ? "  BREAKING" : "")
                    font.pixelSize: Theme.fontSizeCaption
                    onClicked: tab.providers.toggleChangelog(modelData.provider)
                }
                Repeater {
                    model: modelData.expanded ? modelData.notes : []
                    delegate: Rectangle {
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: card.implicitHeight + 16
                        radius: 6
                        color: Theme.fill
                        ColumnLayout {
                            id: card
                            x: 8; y: 8
                            width: parent.width - 16
                            RowLayout {
                                PlainLabel { text: modelData.version; font.family: "monospace"; font.weight: Font.DemiBold; font.pixelSize: Theme.fontSizeCaption }
                                Badge { visible: modelData.breaking; text: "BREAKING"; textColor: Theme.error; font.bold: true; font.pixelSize: 8 }
                                Item { Layout.fillWidth: true }
                                PlainLabel { text: modelData.date; font.pixelSize: Theme.fontSizeCaption; color: Theme.textTertiary }
                            }
                            SelectableText {
                                Layout.fillWidth: true
                                text: modelData.body
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }

    Item { Layout.preferredHeight: 8 }
}
