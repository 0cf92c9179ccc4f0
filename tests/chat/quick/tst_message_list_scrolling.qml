import QtQuick
import QtTest
import Velmo.Chat
import ChatFixture

// The message list over long Markdown answers: it opens a thread at its newest
// row and follows new and streamed rows while the user stays there, keeps the
// place the user scrolled to, and lays out wheel bursts in bounded work.
Item {
    id: root
    width: 480
    height: 620

    ChatFixture { id: fixture }

    Component {
        id: listComponent
        MessageListView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "MessageListScrolling"
        when: windowShown

        property var view

        function init() {
            fixture.loadLongAnswers(3)
            view = createTemporaryObject(listComponent, root, {chat: fixture.chat})
            tryCompare(view.messageModel, "count", 6)
            waitForRendering(view)
        }

        // Rows the list holds now, built or waiting to be deleted.
        function heldRows() {
            return view.listView.contentItem.children.length
        }

        function wheel(clicks, direction, gap) {
            for (let i = 0; i < clicks; ++i) {
                mouseWheel(view.listView, view.width / 2, view.height / 2, 0, 120 * direction)
                wait(gap)
            }
        }

        // Where the newest row ends, in the list's coordinates; null while it is not built.
        // The list lays messages out a piece at a time: the newest piece is the last one.
        function newestBottom() {
            const newest = view.listView.itemAtIndex(view.listView.count - 1)
            return newest ? newest.mapToItem(view.listView, 0, newest.height).y : null
        }

        function verifyNewestAtTheBottom(what) {
            tryVerify(() => {
                const bottom = newestBottom()
                return bottom !== null && Math.abs(bottom - (view.listView.height - view.listView.bottomMargin)) < 1.5
            }, 3000, what + ": the newest row ends at " + newestBottom() + " in a list " + view.listView.height + " high")
        }

        function scrollAway() {
            wheel(6, 1, 30)
            tryVerify(() => !view.listView.userMoves, 5000)
            verify(!view.listView.atYEnd, "scrolled away from the newest row")
        }

        function test_opensAThreadAtItsNewestRow() {
            verifyNewestAtTheBottom("a thread shown")
            scrollAway()
            fixture.loadLongAnswers(3, "other-")
            verifyNewestAtTheBottom("another thread opened")
        }

        function test_followsNewRowsWhileAtTheNewest() {
            verifyNewestAtTheBottom("opened")
            for (let i = 0; i < 3; ++i) {
                fixture.appendText("ask" + i, "One more question " + i + "?")
                verifyNewestAtTheBottom("question " + i)
                fixture.appendText("reply" + i, fixture.longMarkdown(i + 5))
                verifyNewestAtTheBottom("answer " + i)
            }
        }

        // A wheel turn down at the newest row, and a row arriving during the
        // glide: the list still follows, also the rows after it.
        function test_followsNewRowsAfterAWheelTurnAtTheNewest() {
            verifyNewestAtTheBottom("opened")
            for (let i = 0; i < 2; ++i) {
                mouseWheel(view.listView, view.width / 2, view.height / 2, 0, -120)
                verify(view.listView.userMoves, "the wheel glides")
                fixture.appendText("reply" + i, fixture.longMarkdown(i + 5))
                tryVerify(() => !view.listView.userMoves, 5000)
                verifyNewestAtTheBottom("a row arrived during glide " + i)
            }
            fixture.appendText("ask", "One more question?")
            verifyNewestAtTheBottom("a row after the glides")
        }

        function test_followsAStreamedAnswer() {
            fixture.appendText("stream", "Part")
            verifyNewestAtTheBottom("started")
            const full = fixture.longMarkdown(7)
            for (let length = 400; length < full.length; length += 2500) {
                fixture.setNewestText(full.slice(0, length))
                verifyNewestAtTheBottom(length + " characters")
            }
        }

        function test_staysWhereTheUserScrolled() {
            scrollAway()
            const list = view.listView
            const shown = list.itemAt(list.width / 2, list.contentY + list.height / 2)
            verify(shown)
            const before = shown.mapToItem(list, 0, 0).y
            fixture.appendText("ask", "Another question?")
            fixture.appendText("reply", fixture.longMarkdown(9))
            waitForRendering(view)
            wait(100)
            fuzzyCompare(shown.mapToItem(list, 0, 0).y, before, 1)
            verify(!list.atYEnd)
        }

        function test_wheelBurstsStayBounded() {
            const atRest = heldRows()
            let most = atRest
            for (let round = 0; round < 4; ++round) {
                wheel(12, 1, 15)
                wheel(12, -1, 15)
                most = Math.max(most, heldRows())
            }
            for (let pair = 0; pair < 10; ++pair) {
                wheel(2, pair % 2 ? -1 : 1, 0)
                wait(400)
                most = Math.max(most, heldRows())
            }
            // The list never holds more than a few screens of pieces.
            verify(most <= 3 * atRest, "the list held " + most + " pieces, " + atRest + " at rest")
            // Still laid out: a row is built where the list shows.
            tryVerify(() => view.listView.itemAt(view.width / 2, view.listView.contentY + view.height / 2) !== null)
        }
    }
}
