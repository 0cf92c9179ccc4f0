import QtQuick
import QtTest
import Velmo.Chat
import ChatFixture

// The message list over a fixture thread: what each row draws, Copy, the
// tool group's expansion, the changed files, the pulse and the bottom anchor.
Item {
    id: root
    width: 480
    height: 900

    ChatFixture { id: fixture }

    Component {
        id: listComponent
        MessageListView {
            width: root.width
            height: root.height
        }
    }

    TextEdit { id: pasteTarget }

    TestCase {
        name: "MessageListView"
        when: windowShown

        property var view

        // Newest first: 0 voice, 1 missing image, 2 image, 3 answer, 4 tool group, 5 question.
        function content(row) {
            const entry = view.listView.itemAtIndex(row)
            verify(entry, "row " + row + " is built")
            return entry.children[0].item
        }

        function init() {
            fixture.loadThread()
            view = createTemporaryObject(listComponent, root, {chat: fixture.chat})
            tryCompare(view.listView, "count", 6)
            waitForRendering(view)
        }

        function test_rowsDrawTheirDelegates() {
            compare(content(3).message.id, "A1")
            compare(content(3).message.blocks.length, 1)
            compare(content(3).message.costText, "$0.0123")
            compare(content(4).group.toolGroup.summaryText, "Read, +2 more")
            compare(content(4).group.failed.length, 1)
            compare(content(0).message.audio.title, "Room message")
            compare(content(5).message.isUser, true)
        }

        function test_imagesLoadOrShowThePlaceholder() {
            const images = []
            for (const row of [2, 1]) {
                const entry = view.listView.itemAtIndex(row)
                images.push(findImageView(entry))
            }
            tryVerify(() => images[0].isLoaded, 5000)
            verify(images[0].image.width <= 300 && images[0].image.height <= 200)
            verify(!images[1].isLoaded)
        }

        function findImageView(item) {
            if (item.hasOwnProperty("isLoaded") && item.hasOwnProperty("filename"))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findImageView(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        // The first item under `item` that has the property `name`, or null.
        function findWith(item, name) {
            if (item.hasOwnProperty(name))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findWith(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_onlyTheVoiceMessageShowsTheVoiceCard_data() {
            return [{tag: "voice", row: 0, voice: true}, {tag: "answer", row: 3, voice: false},
                    {tag: "question", row: 5, voice: false}]
        }

        function test_onlyTheVoiceMessageShowsTheVoiceCard(data) {
            const bubble = content(data.row)
            const card = findWith(bubble, "audio")
            if (data.voice) {
                verify(card && card.visible)
                compare(card.audio.title, "Room message")
                verify(card.height > 0)
            } else {
                verify(!card || !card.visible)
            }
            verify(!bubble.toolCalls || !bubble.toolCalls.visible, "no tool calls in a plain message")
        }

        function test_copyPutsTheTextOnTheClipboard() {
            const bubble = content(5)
            mouseMove(bubble, 10, 10)
            mouseClick(bubble.copyButton)
            pasteTarget.text = ""
            pasteTarget.paste()
            compare(pasteTarget.text, "Can you fix the failing build and explain it?")
        }

        function test_theToolPillOpensIntoRows() {
            const group = content(4).group
            verify(group.pill.visible)
            mouseClick(group.pill)
            verify(group.isExpanded)
            verify(!group.pill.visible)
            tryVerify(() => group.showLess.visible)
            mouseClick(group.showLess)
            verify(!group.isExpanded)
        }

        function test_changedFilesOpenIntoTheirList() {
            const entry = view.listView.itemAtIndex(3)
            const summary = entry.children[1]
            verify(summary.visible)
            compare(summary.title, "1 file changed")
            verify(!summary.fileList.visible)
            mouseClick(summary.header)
            verify(summary.fileList.visible)
            compare(summary.fileList.files.length, 1)
            compare(summary.fileList.files[0].name, "main.cpp")
        }

        function test_theEndOfATurnPulsesOnce() {
            verify(!view.showCompletionPulse)
            fixture.setProcessing(true)
            verify(!view.showCompletionPulse)
            fixture.setProcessing(false)
            verify(view.showCompletionPulse)
            tryCompare(view, "showCompletionPulse", false, 2000)
        }

        function test_staysAtTheBottomWhileRowsArrive() {
            for (let i = 0; i < 20; ++i)
                fixture.appendText("N" + i, "Line " + i + " of a long reply that wraps over the width of the list.")
            tryCompare(view.listView, "count", 26)
            waitForRendering(view)
            const newest = view.listView.itemAtIndex(0)
            verify(newest, "the newest row is built")
            const bottom = newest.mapToItem(view.listView, 0, newest.height).y
            verify(bottom <= view.listView.height && bottom > view.listView.height - 60,
                   "the newest row ends at the bottom: " + bottom)
            // Lazy: far fewer delegates than rows.
            verify(!view.listView.itemAtIndex(25))
        }

        function test_anEmptyThreadShowsTheEmptyState() {
            fixture.clear()
            tryCompare(view.listView, "count", 0)
            verify(view.emptyState.visible)
            compare(view.emptyState.hasOrganization, false)
        }

        // Every text of a row, drawn or not.
        function textItems(item, found) {
            if (item.textFormat !== undefined && item.contentWidth !== undefined && item.visible)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                textItems(item.children[i], found)
            return found
        }

        function test_longWordsWrapInsideTheBubble_data() {
            return [
                {tag: "path", text: "/home/me/" + "very_long_folder_name/".repeat(20) + "file.txt"},
                {tag: "hash", text: "sha256:" + "0123456789abcdef".repeat(16)},
                {tag: "json line", text: "{\"key\":\"" + "x".repeat(300) + "\",\"n\":1}"},
                {tag: "long word in a sentence", text: "see " + "w".repeat(250) + " here"},
                {tag: "in inline code", text: "run `" + "c".repeat(250) + "` now"},
                {tag: "in a list item", text: "- " + "l".repeat(250)},
                {tag: "in a heading", text: "## " + "h".repeat(250)},
                {tag: "in a quote", text: "> " + "q".repeat(250)},
                {tag: "in bold", text: "**" + "b".repeat(250) + "**"},
                {tag: "long text with a long word", text: "word ".repeat(100) + "z".repeat(300)},
            ]
        }

        function test_longWordsWrapInsideTheBubble(data) {
            fixture.appendText("L1", data.text)
            tryCompare(view.listView, "count", 7)
            waitForRendering(view)
            const row = view.listView.itemAtIndex(0)
            verify(row)
            const texts = textItems(row, [])
            verify(texts.length > 0)
            for (const text of texts) {
                const right = text.mapToItem(view, text.contentWidth, 0).x
                verify(right <= view.width - 16 + 0.5, "a text ends at " + right + " in a list " + view.width + " wide")
            }
            const formatted = texts.filter(text => text.markdown !== undefined)
            verify(formatted.length > 0)
            verify(formatted.some(text => text.lineCount > 1), "the word wrapped onto more lines")
        }
    }
}
