import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Rendering
import Velmo.FileMarkdown
import Velmo.Files
import Velmo.FileViewer

// The content area: one view per kind of content.
Item {
    id: area

    required property FileViewerViewModel viewModel
    readonly property int kind: viewModel.kind
    readonly property bool preview: !viewModel.showsSource

    clip: true

    Loader {
        id: loader
        objectName: "fileViewerContent"
        anchors.fill: parent
        sourceComponent: {
            switch (area.kind) {
            case FileViewerViewModel.Text: return textView
            case FileViewerViewModel.Code: return codeView
            case FileViewerViewModel.Markdown: return area.preview ? markdownView : codeView
            case FileViewerViewModel.Json: return area.preview ? jsonView : codeView
            case FileViewerViewModel.Html: return area.preview ? htmlView : codeView
            case FileViewerViewModel.Pdf: return pdfView
            case FileViewerViewModel.Image: return area.viewModel.imageDecoded ? imageView : errorView
            case FileViewerViewModel.Unsupported: return unsupportedView
            case FileViewerViewModel.Error: return errorView
            default: return loadingView
            }
        }
    }

    Component {
        id: textView
        ScrollView {
            objectName: "plainTextView"
            TextArea {
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: area.viewModel.text
                color: Theme.textPrimary
                font.family: "monospace"
                font.pixelSize: Theme.fontSizeBody
                padding: Theme.spacingMedium
                background: null
            }
        }
    }

    Component {
        id: codeView
        Flickable {
            objectName: "codeView"
            contentHeight: block.implicitHeight
            contentWidth: width
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            CodeBlockView {
                id: block
                width: parent.width
                code: area.viewModel.text
                language: area.viewModel.languageRaw
            }
        }
    }

    Component {
        id: markdownView
        FileMarkdownView {
            objectName: "markdownView"
            markdown: area.viewModel.text
            baseDirectory: area.viewModel.folder
            projectRoot: area.viewModel.projectRoot
            onFileLinkActivated: path => area.viewModel.openFile(path)
        }
    }

    Component {
        id: jsonView
        FileJsonView { content: area.viewModel.text }
    }

    Component {
        id: htmlView
        Loader {
            objectName: "htmlView"
            // The path and folder are given before the page exists, so its first
            // request already meets the policy.
            Component.onCompleted: setSource("FileWebView.qml",
                { source: area.viewModel.contentUrl, folder: area.viewModel.folder })
        }
    }

    Component {
        id: pdfView
        Loader {
            objectName: "pdfView"
            source: "FilePdfView.qml"
            onLoaded: item.source = area.viewModel.contentUrl
        }
    }

    Component {
        id: imageView
        Item {
            // The picture is asked for at the size it is shown and drawn as it
            // comes (an SVG drawn at that size, a small raster never enlarged).
            Image {
                objectName: "imageView"
                anchors.fill: parent
                anchors.margins: Theme.spacingMedium
                source: area.viewModel.imageSource
                sourceSize: Qt.size(width, height)
                fillMode: Image.Pad
                asynchronous: true
            }
        }
    }

    Component {
        id: unsupportedView
        Item {
        Column {
            objectName: "unsupportedPanel"
            anchors.centerIn: parent
            width: parent.width
            spacing: Theme.spacingLarge
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "doc.questionmark"; size: 48; color: Theme.textTertiary }
            PlainLabel { objectName: "unsupportedTitle"; anchors.horizontalCenter: parent.horizontalCenter; text: area.viewModel.unsupportedTitle; font: Theme.headline }
            PlainLabel { objectName: "unsupportedType"; anchors.horizontalCenter: parent.horizontalCenter; text: area.viewModel.unsupportedTypeLine; font: Theme.caption; color: Theme.textTertiary }
            PlainLabel { objectName: "unsupportedSize"; anchors.horizontalCenter: parent.horizontalCenter; text: area.viewModel.unsupportedSizeLine; font: Theme.caption; color: Theme.textTertiary }
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Show in File Manager"
                highlighted: true
                onClicked: area.viewModel.revealInFileManager()
            }
            PlainLabel {
                objectName: "unsupportedRevealFailure"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text.length > 0
                text: area.viewModel.revealFailure
                font: Theme.caption
                color: Theme.error
            }
        }
        }
    }

    Component {
        id: errorView
        Item {
        Column {
            objectName: "errorPanel"
            anchors.centerIn: parent
            width: parent.width
            spacing: Theme.spacingLarge
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "exclamationmark.triangle"; size: 48; color: Theme.error }
            PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "Failed to load file"; font: Theme.headline }
            PlainLabel {
                objectName: "errorMessage"
                width: area.width - 2 * Theme.spacingMedium
                x: Theme.spacingMedium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: area.viewModel.errorMessage
                font: Theme.caption
                color: Theme.textSecondary
            }
        }
        }
    }

    Component {
        id: loadingView
        Item {
        Column {
            objectName: "loadingPanel"
            anchors.centerIn: parent
            width: parent.width
            spacing: Theme.spacingMedium
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: true; scale: 1.2 }
            PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "Loading file..."; font: Theme.subheadline; color: Theme.textSecondary }
        }
        }
    }
}
