import QtQuick
import QtTest
import Velmo.Rendering

Item {
    id: stage
    width: 500
    height: 600

    TestCase {
        name: "CodeBlockView"
        when: windowShown

        Component { id: codeView; CodeBlockView { x: 10; y: 10; width: 400 } }
        Component { id: pasteTarget; TextEdit { } }

        function test_copyPutsTheCodeOnTheClipboard() {
            const code = "echo one\necho two\n"
            const c = createTemporaryObject(codeView, stage, { code: code, language: "sh" })
            verify(!c.copyButton.visible)
            mouseMove(c, 50, 5)
            tryCompare(c.copyButton, "visible", true)
            mouseClick(c.copyButton)
            compare(c.blockState.copied, true)
            compare(c.copyButton.text, "Copied!")
            const target = createTemporaryObject(pasteTarget, stage)
            target.paste()
            compare(target.text, code)
        }

        function test_gutterCountsLines_data() {
            return [
                { tag: "one line", code: "a", numbers: "1" },
                { tag: "two lines", code: "a\nb", numbers: "1\n2" },
                { tag: "final line break", code: "a\nb\n", numbers: "1\n2\n3" },
                { tag: "empty", code: "", numbers: "1" },
            ]
        }

        function test_gutterCountsLines(data) {
            const c = createTemporaryObject(codeView, stage, { code: data.code })
            compare(c.gutterText, data.numbers)
            compare(c.blockState.headerLabel, "code")
        }

        function test_maximumHeightScrollsBothWays() {
            let lines = []
            for (let i = 0; i < 60; ++i)
                lines.push("line " + i + " " + "x".repeat(120))
            const c = createTemporaryObject(codeView, stage, { code: lines.join("\n"), maxContentHeight: 400 })
            compare(c.codeArea.height, 400)
            verify(c.codeArea.contentHeight > 400)
            verify(c.codeArea.contentWidth > c.codeArea.width)
            compare(c.codeArea.flickableDirection, Flickable.HorizontalAndVerticalFlick)
            const open = createTemporaryObject(codeView, stage, { code: lines.join("\n") })
            compare(open.codeArea.height, open.codeArea.contentHeight)
            compare(open.codeArea.flickableDirection, Flickable.HorizontalFlick)
        }

        function test_streamingBadge() {
            const c = createTemporaryObject(codeView, stage, { code: "x = 1", isStreaming: true })
            verify(c.badge.visible)
            verify(c.badge.x + c.badge.width <= c.width)
            verify(c.badge.y > c.codeArea.y - 1)
            c.isStreaming = false
            verify(!c.badge.visible)
        }

        function test_plainFirstThenHighlighted() {
            const c = createTemporaryObject(codeView, stage, { code: "let b = 2", language: "js" })
            tryCompare(c.blockState, "highlighted", true)
        }
    }
}
