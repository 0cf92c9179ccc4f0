import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.FileMarkdown

// A framed code block: the fence's language as a header (when it has one) over
// the code, which scrolls sideways instead of widening the document.
Item {
    id: block

    property string language
    property string code
    property FileMarkdownModel markdownModel
    readonly property alias codeText: codeText

    implicitHeight: column.height

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.codeBackground
        border.width: 0.5
        border.color: Theme.codeBorder
        clip: true

        Column {
            id: column
            width: parent.width

            Rectangle {
                objectName: "languageHeader"
                visible: block.language.length > 0
                width: parent.width
                height: visible ? headerLabel.implicitHeight + 12 : 0
                color: Qt.rgba(Theme.backgroundPrimary.r, Theme.backgroundPrimary.g, Theme.backgroundPrimary.b, 0.5)
                PlainLabel {
                    id: headerLabel
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.language
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontSizeCaption
                }
            }

            Flickable {
                id: scroller
                width: parent.width
                height: codeText.implicitHeight + 24
                contentWidth: codeText.implicitWidth + 24
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                TextEdit {
                    id: codeText
                    objectName: "codeText"
                    x: 12
                    y: 12
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    color: Theme.codeText
                    selectionColor: Theme.fillStrong
                    font.family: "monospace"
                    font.pixelSize: 12

                    CodeTextWriter {
                        document: codeText.textDocument
                        code: block.code
                        language: block.language
                        model: block.markdownModel
                    }
                }
            }
        }
    }
}
