import QtQuick
import QtTest
import Velmo.Chat
import ChatTest

// TestCase itself is never shown: the panel lives on a visible stage.
Item {
    id: stage
    width: 420
    height: 800

    Component {
        id: panelComponent
        ChatPanelView {}
    }

    TestCase {
        name: "ChatPanel"
        when: windowShown

        function makePanel() {
            Fixture.reset()
            const panel = createTemporaryObject(panelComponent, stage,
                { chat: Fixture.chat, width: stage.width, height: stage.height })
            verify(panel)
            const field = panel.inputBar.field
            field.forceActiveFocus()
            tryVerify(() => field.activeFocus)
            return panel
        }

        function test_returnSendsATurn() {
            const panel = makePanel()
            keyClick("h")
            keyClick("i")
            compare(Fixture.chat.inputText, "hi")
            keyClick(Qt.Key_Return)
            tryVerify(() => JSON.stringify(Fixture.sentTexts()) === JSON.stringify(["hi"]))
            compare(Fixture.sentTexts(), ["hi"])
            tryCompare(panel.inputBar.field, "text", "")
        }

        function test_typingInTheMiddleKeepsTheCaret() {
            const panel = makePanel()
            const field = panel.inputBar.field
            for (const c of "hello world")
                keyClick(c)
            keyClick(Qt.Key_Home)
            keyClick("A")
            keyClick("B")
            keyClick(Qt.Key_Right)
            keyClick("C")
            compare(field.text, "ABhCello world")
            compare(field.cursorPosition, 4)
            compare(Fixture.chat.inputText, "ABhCello world")
            // A text set from outside puts the caret after it.
            Fixture.chat.inputText = "restored"
            compare(field.text, "restored")
            compare(field.cursorPosition, 8)
        }

        function test_shiftReturnAddsALine() {
            const panel = makePanel()
            keyClick("a")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(Fixture.chat.inputText, "a\n")
            compare(panel.inputBar.field.text, "a\n")
            compare(Fixture.sentTexts().length, 0)
        }

        function test_slashOpensThePopoverAndReturnRunsClear() {
            const panel = makePanel()
            keyClick("/")
            tryVerify(() => panel.inputBar.slashPopover.visible)
            const count = panel.controller.slashRows.count
            verify(count > 1)
            keyClick(Qt.Key_Up)
            compare(Fixture.chat.slashSelectedIndex, count - 1)
            keyClick(Qt.Key_Down)
            compare(Fixture.chat.slashSelectedIndex, 0)
            for (const c of "clear")
                keyClick(c)
            compare(panel.controller.slashRows.count, 1)
            keyClick(Qt.Key_Return)
            tryVerify(() => JSON.stringify(Fixture.clearCalls()) === JSON.stringify(1))
            compare(Fixture.clearCalls(), 1)
            compare(Fixture.sentTexts().length, 0)
        }

        function test_escapeStopsARunningTurn() {
            const panel = makePanel()
            Fixture.setProcessing(true)
            tryVerify(() => panel.inputBar.stopButton.visible)
            keyClick(Qt.Key_Escape)
            tryCompare(Fixture.chat, "isProcessing", false)
            verify(panel.inputBar.sendButton.visible)
        }

        function test_questionPagerSubmits() {
            const panel = makePanel()
            Fixture.askQuestions(["Color", "Color"])
            tryVerify(() => panel.questionsOverlay.visible)
            verify(!panel.inputBar.enabled)
            const pager = panel.questionsOverlay.pager
            pager.selectOption(0)
            pager.next()
            pager.selectOption(1)
            verify(pager.allQuestionsAnswered)
            const submit = findChild(panel.questionsOverlay, "submitAllButton")
            mouseClick(submit)
            tryVerify(() => JSON.stringify(Fixture.sentTexts()) === JSON.stringify(["Here are my answers:\n\n**Color:** Yes\n**Color:** No"]))
            compare(Fixture.sentTexts(), ["Here are my answers:\n\n**Color:** Yes\n**Color:** No"])
            tryVerify(() => !panel.questionsOverlay.visible)
        }

        function test_resumePickerRestoresAStoredThread() {
            const panel = makePanel()
            Fixture.addArchived("t1", "First", 3)
            Fixture.addArchived("t2", "Second", 0)
            for (const c of "/resume")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(() => panel.inputBar.resumePicker.visible)
            compare(panel.controller.resumeRows.count, 2)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => JSON.stringify(Fixture.restored()) === JSON.stringify(["t2"]))
            compare(Fixture.restored(), ["t2"])
            tryVerify(() => !panel.inputBar.resumePicker.visible)
        }

        function test_meetingRequestCanBeDeclined() {
            const panel = makePanel()
            Fixture.requestMeetingListen("Standup")
            const bar = findChild(panel, "meetingListenBar")
            tryVerify(() => bar.visible)
            compare(findChild(bar, "meetingRequestDetail").text, "Topic: Standup")
            mouseClick(findChild(bar, "startListeningButton"))
            tryVerify(() => findChild(bar, "meetingNotice").visible)
            verify(Fixture.meetingListenPending())
            mouseClick(findChild(bar, "declineButton"))
            tryVerify(() => !bar.visible)
            verify(!Fixture.meetingListenPending())
        }
    }
}
