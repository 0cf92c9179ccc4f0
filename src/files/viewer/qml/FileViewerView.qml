import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Files
import Velmo.FileViewer

// The preview card: header (symbol, name, Preview / Source toggle, close),
// the content by kind, and the footer with the file's facts.
Rectangle {
    id: card

    required property FileViewerViewModel viewModel
    signal closeRequested()

    objectName: "fileViewerCard"
    color: Theme.backgroundSecondary
    radius: Theme.radiusLarge
    clip: true

    // Clicks on the card stay on the card (the backdrop closes the viewer).
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.spacingMedium
            spacing: Theme.spacingSmall

            Icon {
            size: 16
                name: card.viewModel.iconName
                color: FileTint.color(card.viewModel.iconColorName)
            }
            PlainLabel {
                objectName: "fileViewerTitle"
                Layout.fillWidth: true
                text: card.viewModel.fileName
                font: Theme.headline
                elide: Text.ElideMiddle
            }
            Row {
                objectName: "fileViewerToggle"
                visible: card.viewModel.hasModeToggle
                spacing: Theme.spacingXSmall
                rightPadding: Theme.spacingSmall

                IconButton {
                    objectName: "previewButton"
                    frameSize: 28
                    iconSize: 14
                    iconName: "eye"
                    iconColor: !card.viewModel.showsSource ? Theme.accentText : Theme.textTertiary
                    fill: !card.viewModel.showsSource ? Theme.selectionBackground : "transparent"
                    toolTipText: qsTr("Preview")
                    onClicked: card.viewModel.showsSource = false
                }
                IconButton {
                    objectName: "sourceButton"
                    frameSize: 28
                    iconSize: 14
                    iconName: "chevron.left.forwardslash.chevron.right"
                    iconColor: card.viewModel.showsSource ? Theme.accentText : Theme.textTertiary
                    fill: card.viewModel.showsSource ? Theme.selectionBackground : "transparent"
                    toolTipText: qsTr("Source Code")
                    onClicked: card.viewModel.showsSource = true
                }
            }
            IconButton {
                objectName: "fileViewerClose"
                iconName: "xmark.circle.fill"
                iconSize: 20
                frameSize: 24
                toolTipText: "Close (Escape)"
                onClicked: card.closeRequested()
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        FileViewerContentView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            viewModel: card.viewModel
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider; visible: card.viewModel.hasFileInfo }

        RowLayout {
            objectName: "fileViewerFooter"
            visible: card.viewModel.hasFileInfo
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingMedium
            Layout.rightMargin: Theme.spacingMedium
            Layout.topMargin: Theme.spacingSmall
            Layout.bottomMargin: Theme.spacingSmall
            spacing: Theme.spacingSmall

            PlainLabel {
                objectName: "footerBadge"
                visible: text.length > 0
                text: card.viewModel.kindBadge
                font: Theme.caption
                color: Theme.textSecondary
            }
            PlainLabel { visible: card.viewModel.kindBadge.length > 0; text: "•"; font: Theme.caption; color: Theme.textTertiary }
            PlainLabel { objectName: "footerSize"; text: card.viewModel.sizeText; font: Theme.caption; color: Theme.textSecondary }
            PlainLabel { text: "•"; font: Theme.caption; color: Theme.textTertiary }
            PlainLabel { objectName: "footerModified"; text: card.viewModel.modifiedText; font: Theme.caption; color: Theme.textSecondary }
            Item { Layout.fillWidth: true }
            PlainLabel {
                objectName: "footerRevealFailure"
                visible: text.length > 0
                Layout.maximumWidth: card.width / 2
                elide: Text.ElideMiddle
                text: card.viewModel.revealFailure
                font: Theme.caption
                color: Theme.error
            }
            PlainButton {
                objectName: "footerReveal"
                text: "Show in File Manager"
                textColor: Theme.accentText
                font: Theme.caption
                onClicked: card.viewModel.revealInFileManager()
            }
        }
    }
}
