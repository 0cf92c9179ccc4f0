import QtQuick
import QtTest
import Velmo.Theme
import Velmo.FileMarkdown

Item {
    id: root
    width: 800
    height: 1400

    FileMarkdownView {
        id: preview
        anchors.fill: parent
        projectRoot: "/project"
        baseDirectory: "/project/docs"
        markdown: "# Guide\n\nSome **bold** and [a link](docs/b.md) <b>raw</b>.\n\n> quoted\n\n- [x] done\n- two\n\n"
                  + "```Mermaid\ngraph TD\n  A --> B\n```\n\n```mermaid-js\nnot a diagram\n```\n\n```\nno language\n```\n\n"
                  + "| h1 | h2 |\n|:--|--:|\n| a | b |\n\n---\n"
    }

    SignalSpy { id: fileLinks; target: preview; signalName: "fileLinkActivated" }

    TestCase {
        name: "FileMarkdownView"
        when: windowShown

        function findAll(item, name, found) {
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, found)
            return found
        }

        function blockBody(index) {
            const block = findAll(preview, "block" + index, [])[0]
            verify(block, "block " + index)
            return block
        }

        function test_rows() {
            compare(preview.documentModel.rowCount(), 10)
            tryVerify(() => findAll(preview, "block9", []).length === 1)
        }

        function test_textIsPlain() {
            const paragraph = findAll(blockBody(1), "", []).find(i => i.textDocument !== undefined && i.text !== undefined)
            verify(paragraph)
            verify(paragraph.getText(0, paragraph.length).indexOf("Some bold and a link raw.") === 0)
            verify(paragraph.text.indexOf("<b>") === -1)
        }

        function test_markers() {
            const markers = findAll(preview, "marker", []).filter(m => m.visible).map(m => m.text)
            compare(markers, ["☑", "•"])
        }

        function test_codeBlockHeaders() {
            const headers = findAll(preview, "languageHeader", [])
            compare(headers.length, 2)
            compare(headers[0].visible, true)
            compare(headers[1].visible, false)
            const codes = findAll(preview, "codeText", [])
            compare(codes[0].text, "not a diagram")
        }

        function test_mermaidFenceIsACard() {
            const block = blockBody(5)
            const card = findAll(block, "content", [])
            compare(card.length, 1)
        }

        function test_tableCells() {
            const cells = findAll(preview, "cell", [])
            compare(cells.length, 4)
            compare(cells[0].text, "h1")
            compare(cells[1].horizontalAlignment, TextEdit.AlignRight)
            compare(cells[0].font.pixelSize, 13)
        }

        Component {
            id: raggedTable
            FileMarkdownView {
                width: 800
                height: 400
                markdown: "| a | b |\n|--|--|\n| a much longer first cell than its header | x |\n| mid cell | yy |\n"
            }
        }

        function test_cellsOfAColumnShareItsWidth() {
            const view = createTemporaryObject(raggedTable, root)
            tryVerify(() => findAll(view, "cell", []).length === 6)
            const cells = findAll(view, "cell", [])
            const widthOf = i => cells[i].parent.width
            tryCompare(cells[0].parent, "width", widthOf(2))
            compare(widthOf(4), widthOf(2))
            compare(widthOf(1), widthOf(3))
            compare(widthOf(5), widthOf(3))
            verify(widthOf(0) > widthOf(1))
            // Cells of one column start at the same offset.
            compare(cells[3].parent.x, cells[1].parent.x)
            compare(cells[5].parent.x, cells[1].parent.x)
        }

        function test_relativeLinkAsksForTheProjectFile() {
            preview.documentModel.activateLink("b.md")
            compare(fileLinks.count, 1)
            compare(fileLinks.signalArguments[0][0], "/project/docs/b.md")
            preview.documentModel.activateLink("javascript:alert(1)")
            compare(fileLinks.count, 1)
        }
    }
}
