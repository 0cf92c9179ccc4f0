import QtQuick
import QtTest
import Velmo.Chat
import ChatFixture

// The message list over a fixture thread: the pieces each message draws, Copy,
// the tool group's expansion, the changed files, the pulse and the bottom anchor.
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

        // The built pieces of message `id`, in list order.
        function pieces(id) {
            const found = []
            for (let i = 0; i < view.listView.count; ++i) {
                const item = view.listView.itemAtIndex(i)
                if (item && item.messageId === id)
                    found.push(item)
            }
            return found
        }

        // The view inside message `id`'s piece of `kind`, or null.
        function content(id, kind) {
            const piece = pieces(id).find(p => p.partKind === kind)
            return piece ? piece.content : null
        }

        function init() {
            fixture.loadThread()
            view = createTemporaryObject(listComponent, root, {chat: fixture.chat})
            tryCompare(view.messageModel, "count", 6)
            waitForRendering(view)
        }

        // Oldest first: U1 question, the tool group, A1 answer, U2 image, U3 missing image, V1 voice.
        function test_messagesDrawTheirPieces() {
            compare(pieces("A1").map(p => p.partKind), ["text", "footer"])
            compare(pieces("A1")[1].part.costText, "$0.0123")
            compare(content("toolgroup-T1", "toolGroup").group.toolGroup.summaryText, "Read, +2 more")
            compare(content("toolgroup-T1", "toolGroup").group.failed.length, 1)
            compare(content("V1", "audio").card.audio.title, "Room message")
            verify(pieces("U1")[0].isUser)
            verify(!pieces("A1")[0].isUser)
        }

        function test_imagesLoadOrShowThePlaceholder() {
            const images = ["U2", "U3"].map(id => findImageView(content(id, "image")))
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
            return [{tag: "voice", id: "V1", voice: true}, {tag: "answer", id: "A1", voice: false},
                    {tag: "question", id: "U1", voice: false}]
        }

        function test_onlyTheVoiceMessageShowsTheVoiceCard(data) {
            const card = content(data.id, "audio")
            if (data.voice) {
                verify(card && card.card.visible)
                compare(card.card.audio.title, "Room message")
                verify(card.height > 0)
            } else {
                verify(!card)
            }
            verify(!content(data.id, "toolCalls"), "no tool calls in a plain message")
        }

        function test_copyShowsOnHoverAndPutsTheTextOnTheClipboard() {
            // The first question in view: the list opens at the newest message,
            // and the pictures below it can push it out of a 900 px view.
            view.listView.followsNewest = false
            view.listView.positionViewAtBeginning()
            waitForRendering(view)
            // Pictures still loading move the rows: the pointer goes to the
            // question once it stands still, as a hand would.
            let still = 0
            let lastY = NaN
            tryVerify(() => {
                const y = content("U1", "text").mapToItem(view, 0, 0).y
                still = y === lastY ? still + 1 : 0
                lastY = y
                return still >= 5
            }, 10000)
            const footer = content("U1", "footer")
            const buttons = footer.copyButton.parent
            compare(buttons.opacity, 0)
            mouseMove(content("U1", "text"), 10, 10)
            tryCompare(buttons, "opacity", 1)
            mouseClick(footer.copyButton)
            pasteTarget.text = ""
            pasteTarget.paste()
            compare(pasteTarget.text, "Can you fix the failing build and explain it?")
            // Over another message, this one's buttons go.
            mouseMove(content("A1", "text"), 10, 10)
            tryCompare(buttons, "opacity", 0)
        }

        function test_theToolPillOpensIntoRows() {
            const group = content("toolgroup-T1", "toolGroup").group
            verify(group.pill.visible)
            mouseClick(group.pill)
            verify(group.isExpanded)
            verify(!group.pill.visible)
            tryVerify(() => group.showLess.visible)
            mouseClick(group.showLess)
            verify(!group.isExpanded)
        }

        function test_changedFilesOpenIntoTheirList() {
            const summary = content("A1", "footer").changedFiles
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
            tryCompare(view.messageModel, "count", 26)
            waitForRendering(view)
            const newest = view.listView.itemAtIndex(view.listView.count - 1)
            verify(newest, "the newest piece is built")
            compare(newest.messageId, "N19")
            const bottom = newest.mapToItem(view.listView, 0, newest.height).y
            verify(Math.abs(bottom - (view.listView.height - view.listView.bottomMargin)) < 1.5,
                   "the newest piece ends at the bottom: " + bottom)
            // Lazy: the oldest pieces are not built.
            verify(!view.listView.itemAtIndex(0))
        }

        function test_anEmptyThreadShowsTheEmptyState() {
            fixture.clear()
            tryCompare(view.messageModel, "count", 0)
            compare(view.listView.count, 0)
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
            tryCompare(view.messageModel, "count", 7)
            waitForRendering(view)
            const texts = []
            for (const piece of pieces("L1"))
                textItems(piece, texts)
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
