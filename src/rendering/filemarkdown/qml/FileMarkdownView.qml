import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Mermaid
import Velmo.FileMarkdown

// A Markdown file as the file viewer previews it: give it the file's text.
Flickable {
    id: view

    property alias markdown: documentModel.markdown
    property alias layoutStyle: documentModel.layoutStyle
    property alias baseDirectory: documentModel.baseDirectory
    property alias projectRoot: documentModel.projectRoot
    readonly property alias documentModel: documentModel
    signal fileLinkActivated(string path)

    contentWidth: width
    contentHeight: blocks.implicitHeight + 2 * Theme.spacingL
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    FileMarkdownModel {
        id: documentModel
        layoutStyle: Theme.layoutStyle
        onFileLinkActivated: path => view.fileLinkActivated(path)
    }

    Column {
        id: blocks
        x: Theme.spacingL
        y: Theme.spacingL
        width: view.width - 2 * Theme.spacingL

        Repeater {
            model: documentModel

            delegate: Item {
                id: block
                objectName: "block" + index

                required property int index
                required property int kind
                required property int headingLevel
                required property int quoteDepth
                required property int listDepth
                required property string marker
                required property var runs
                required property string plainText
                required property string language
                required property string code
                required property int fontSize
                required property int fontWeight
                required property bool italic
                required property color textColor
                required property color ruleColor
                required property int spacingAbove
                required property int spacingBelow
                required property var tableRows
                required property int tableColumns

                readonly property real indent: quoteDepth * 15 + listDepth * 22

                width: blocks.width
                height: spacingAbove + body.height + spacingBelow

                // One bar per quote level, as tall as the block.
                Repeater {
                    model: block.quoteDepth
                    Rectangle {
                        required property int index
                        x: index * 15
                        y: block.spacingAbove - 4
                        width: 3
                        height: body.height + 8
                        radius: 2
                        color: documentModel.quoteBar
                    }
                }

                PlainLabel {
                    objectName: "marker"
                    visible: block.marker.length > 0
                    x: block.indent - 24
                    y: block.spacingAbove
                    width: 18
                    horizontalAlignment: Text.AlignRight
                    text: block.marker
                    color: Theme.textSecondary
                    font.pixelSize: block.fontSize
                }

                Loader {
                    id: body
                    x: block.indent
                    y: block.spacingAbove
                    width: block.width - block.indent
                    sourceComponent: {
                        switch (block.kind) {
                        case FileMarkdownModel.Heading: return headingBlock
                        case FileMarkdownModel.Code: return codeBlock
                        case FileMarkdownModel.Mermaid: return mermaidBlock
                        case FileMarkdownModel.Rule: return ruleBlock
                        case FileMarkdownModel.Table: return tableBlock
                        default: return textBlock
                        }
                    }
                }

                Component {
                    id: textBlock
                    MarkdownText {
                        runs: block.runs
                        textColor: block.textColor
                        fontSize: block.fontSize
                        fontWeight: block.fontWeight
                        italic: block.italic
                        accent: documentModel.accent
                        codeBackground: documentModel.inlineCodeBackground
                        onLinkActivated: link => documentModel.activateLink(link)
                    }
                }

                Component {
                    id: headingBlock
                    Column {
                        spacing: block.headingLevel === 1 ? 8 : 6
                        MarkdownText {
                            width: parent.width
                            runs: block.runs
                            textColor: block.textColor
                            fontSize: block.fontSize
                            fontWeight: block.fontWeight
                            accent: documentModel.accent
                            codeBackground: documentModel.inlineCodeBackground
                            onLinkActivated: link => documentModel.activateLink(link)
                        }
                        Rectangle {
                            visible: block.headingLevel <= 2
                            width: parent.width
                            height: 1
                            color: block.ruleColor
                        }
                    }
                }

                Component {
                    id: codeBlock
                    MarkdownCodeBlock {
                        language: block.language
                        code: block.code
                        markdownModel: documentModel
                    }
                }

                Component {
                    id: mermaidBlock
                    MermaidCard {
                        code: block.code
                        layoutStyle: documentModel.layoutStyle
                    }
                }

                Component {
                    id: ruleBlock
                    Item {
                        height: 17
                        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Theme.border }
                    }
                }

                Component {
                    id: tableBlock
                    MarkdownTable {
                        rows: block.tableRows
                        columns: block.tableColumns
                        accent: documentModel.accent
                        codeBackground: documentModel.inlineCodeBackground
                        onLinkActivated: link => documentModel.activateLink(link)
                    }
                }
            }
        }
    }
}
