import QtQuick
import QtTest
import Velmo.Rendering

Item {
    id: stage
    width: 500
    height: 700

    TestCase {
        name: "MarkdownTextView"
        when: windowShown

        Component { id: view; MarkdownTextView { width: 460 } }

        readonly property string answer: "# Plan\n\nUse **bold** and `code` and [docs](https://example.org).\n\n"
            + "3. first\n4. second\n\n> quoted\n\n---\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n\n```js\nlet a = 1\n```"

        function blockItem(v, kind) {
            for (let i = 0; i < v.children.length; ++i) {
                const child = v.children[i]
                if (child.kind === kind)
                    return child
            }
            return null
        }

        function test_drawsEveryBlock() {
            const v = createTemporaryObject(view, stage, { text: answer })
            compare(v.blockCount, 8)
            const heading = blockItem(v, "heading")
            verify(heading.view.font.pixelSize > 13)
            compare(heading.view.shownText, "Plan")
            const paragraph = blockItem(v, "paragraph")
            compare(paragraph.view.shownText, "Use bold and code and docs.")
            compare(paragraph.view.textFormat, TextEdit.PlainText)
            verify(paragraph.view.selectByMouse)
            const item = blockItem(v, "listItem")
            compare(item.marker, "1.")
            const code = blockItem(v, "codeBlock")
            compare(code.view.blockState.headerLabel, "js")
            compare(code.view.maxContentHeight, 400)
            verify(!code.view.badge.visible)
            tryCompare(code.view.blockState, "highlighted", true)
            const table = blockItem(v, "table")
            compare(table.view.layout.headers, ["a", "b"])
            verify(v.height > 200)
        }

        function test_cursorOnlyWhileStreaming() {
            const v = createTemporaryObject(view, stage, { text: "", isStreaming: true })
            compare(v.blockCount, 0)
            const cursor = v.children[v.children.length - 1]
            verify(cursor.visible)
            v.text = "growing\n```py\nprint("
            compare(v.blockCount, 2)
            verify(cursor.visible)
            const code = blockItem(v, "codeBlock")
            verify(!code.view.badge.visible)
            v.isStreaming = false
            verify(!cursor.visible)
        }

        function test_growingTextKeepsEarlierBlockViews() {
            const v = createTemporaryObject(view, stage, { text: "# Title\n\nfirst" })
            const heading = blockItem(v, "heading")
            v.text = "# Title\n\nfirst words\n\n- more"
            compare(v.blockCount, 3)
            verify(blockItem(v, "heading") === heading)
        }
    }
}
