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

    TextInput { id: elsewhere; width: 10; height: 10 }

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

        // Tab leaves the field for the next control without typing; that
        // control shows the focus ring.
        function test_tabLeavesTheInput() {
            const panel = makePanel()
            const field = panel.inputBar.field
            keyClick("a")
            keyClick(Qt.Key_Tab)
            compare(field.text, "a")
            compare(Fixture.chat.inputText, "a")
            verify(!field.activeFocus, "the field keeps the focus")
            const focused = stage.Window.window.activeFocusItem
            verify(focused !== null && focused !== field)
            let ring = null
            for (let i = 0; i < focused.children.length; ++i)
                if (focused.children[i].objectName === "focusRing")
                    ring = focused.children[i]
            verify(ring !== null && ring.visible, "the reached control shows no ring: " + focused)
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

        // The blocking update screen comes up over a focused input: what is
        // typed then, Return included, neither lands in the input nor sends.
        function test_keysStopAtTheUpdateScreen() {
            const panel = makePanel()
            keyClick("a")
            compare(Fixture.chat.inputText, "a")
            Fixture.requireUpdate()
            const screen = findChild(panel, "updateRequired")
            tryVerify(() => screen.item !== null && screen.item.visible)
            keyClick("h")
            keyClick("i")
            keyClick(Qt.Key_Return)
            wait(50)
            compare(Fixture.chat.inputText, "a")
            compare(Fixture.sentTexts(), [])
            panel.inputBar.focusField()
            keyClick("x")
            keyClick(Qt.Key_Return)
            wait(50)
            compare(Fixture.chat.inputText, "a")
            compare(Fixture.sentTexts(), [])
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
            tryVerify(() => panel.questionsOverlay && panel.questionsOverlay.visible)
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

        // The input's right-click menu: Select All, Cut and Paste move the
        // text, and its Paste attaches a picture as the paste key does.
        function test_inputMenuCutsCopiesAndPastes() {
            const panel = makePanel()
            const field = panel.inputBar.field
            const menu = panel.inputBar.inputMenu
            for (const c of "hello")
                keyClick(c)
            const choose = (index, text) => {
                mouseClick(field, 10, 10, Qt.RightButton)
                tryVerify(() => menu.opened)
                const item = menu.itemAt(index)
                compare(item.text, text)
                verify(item.enabled, text + " enabled")
                mouseClick(item)
                tryVerify(() => !menu.opened)
            }
            choose(4, "Select All")
            compare(field.selectedText, "hello")
            choose(0, "Cut")
            compare(field.text, "")
            compare(Fixture.chat.inputText, "")
            compare(Fixture.clipboardText(), "hello")
            choose(2, "Paste")
            compare(field.text, "hello")
            compare(Fixture.chat.inputText, "hello")
            compare(Fixture.attachments().length, 0)

            Fixture.copyPicture()
            choose(2, "Paste")
            compare(Fixture.attachments().length, 1)
            verify(Fixture.attachments()[0].indexOf("pasted_") > 0)
            compare(field.text, "hello")
        }

        // Pressed near the window's bottom edge, the input's menu opens at the
        // pressed point, above it, wholly inside the window.
        function test_inputMenuOpensWhereItFits() {
            const panel = makePanel()
            const field = panel.inputBar.field
            const menu = panel.inputBar.inputMenu
            const window = stage.Window.window
            const pressed = Qt.point(20, field.height - 2)
            mouseClick(field, pressed.x, pressed.y, Qt.RightButton)
            tryVerify(() => menu.opened)
            const at = field.mapToItem(null, pressed.x, pressed.y)
            const shown = field.mapToItem(null, menu.x, menu.y)
            verify(at.y + menu.height > window.height, "no room below the pressed point")
            fuzzyCompare(shown.x, at.x, 0.5)
            verify(shown.y + menu.height <= at.y, "above the pressed point, not at " + shown.y)
            verify(shown.x >= 0 && shown.y >= 0, "inside the window")
            verify(shown.x + menu.width <= window.width && shown.y + menu.height <= window.height, "inside the window")
            menu.close()
            tryVerify(() => !menu.visible)
        }

        // Text put into the field without a paste (a middle-click of the
        // selection inserts it so) stays there with other text on the
        // clipboard; the paste key makes a clip of the long text it pastes.
        function test_onlyAnExplicitPasteBecomesAClip() {
            const panel = makePanel()
            const field = panel.inputBar.field
            Fixture.copyText("other text on the clipboard")
            const large = "m".repeat(6 * 1024)
            field.insert(0, large)
            compare(field.text, large)
            compare(Fixture.chat.inputText, large)
            wait(0)
            compare(field.text, large)
            compare(Fixture.clipTexts().length, 0)

            const pasted = "p".repeat(150)
            Fixture.copyText(pasted)
            field.cursorPosition = field.length
            keyClick("v", Qt.ControlModifier)
            compare(Fixture.clipTexts(), [pasted])
            tryCompare(field, "text", large)
            compare(Fixture.chat.inputText, large)
        }

        // Each past thread: its title over its agent's capsule and its age, and
        // its message count at the end; without agent or messages no capsule.
        function test_resumePickerRowsShowAgentAgeAndCount() {
            const panel = makePanel()
            Fixture.addArchived("t1", "First", 3, "eng/ann")
            Fixture.addArchived("t2", "", 0)
            for (const c of "/resume")
                keyClick(c)
            keyClick(Qt.Key_Return)
            const picker = panel.inputBar.resumePicker
            tryVerify(() => picker.visible && picker.count === 2)
            const row = (title) => {
                for (let i = 0; i < picker.count; ++i) {
                    const item = picker.listView.itemAtIndex(i)
                    if (item && findChild(item, "threadTitle").text === title)
                        return item
                }
                return null
            }
            tryVerify(() => row("First") !== null && row("Untitled Thread") !== null)
            const first = row("First")
            const agent = findChild(first, "agentBadge")
            verify(agent.visible)
            compare(agent.text, "ann")
            const age = findChild(first, "threadAge")
            compare(age.text, "5m ago")
            const title = findChild(first, "threadTitle")
            verify(age.mapToItem(first, 0, 0).y >= title.mapToItem(first, 0, title.height).y, "the age is below the title")
            verify(age.mapToItem(first, 0, 0).x > agent.mapToItem(first, agent.width, 0).x, "the age follows the agent")
            const count = findChild(first, "countBadge")
            verify(count.visible)
            compare(count.text, "3")
            const untitled = row("Untitled Thread")
            verify(!findChild(untitled, "agentBadge").visible)
            verify(!findChild(untitled, "countBadge").visible)
        }

        function test_anAccentRingFramesTheInputWhileDictating() {
            const panel = makePanel()
            const bar = panel.inputBar
            const ring = bar.voiceRing
            compare(ring.opacity, 0)
            Fixture.setDictating(true)
            tryCompare(ring, "opacity", 0.5)
            const indicator = findChild(bar, "dictationIndicator")
            verify(indicator.visible)
            compare(ring.x, 16)
            compare(ring.width, bar.width - 32)
            compare(ring.y, indicator.mapToItem(bar, 0, 0).y - 8)
            compare(ring.height, indicator.height + 16)
            compare(ring.border.width, 1.5)
            Fixture.setDictating(false)
            tryCompare(ring, "opacity", 0)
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

        function test_selectingAThreadFocusesTheInput() {
            const panel = makePanel()
            // Once the panel's own first focus step has run, only the switch moves the focus.
            tryVerify(() => !findChild(panel, "shownFocusTimer").running)
            elsewhere.forceActiveFocus()
            tryVerify(() => elsewhere.activeFocus)
            Fixture.selectOtherThread()
            tryVerify(() => panel.inputBar.field.activeFocus)
            keyClick("x")
            compare(Fixture.chat.inputText, "x")
        }

        function test_aLongQuestionCardScrollsAndKeepsItsButtons_data() {
            return [{tag: "tall panel", height: stage.height}, {tag: "short panel", height: 420}]
        }

        function test_aLongQuestionCardScrollsAndKeepsItsButtons(data) {
            const panel = makePanel()
            panel.height = data.height
            Fixture.askLongQuestion(20)
            tryVerify(() => panel.questionsOverlay && panel.questionsOverlay.visible)
            const overlay = panel.questionsOverlay
            const card = findChild(overlay, "questionCard")
            tryVerify(() => card.flickable.contentHeight > 500)
            verify(card.height <= 500, "card height " + card.height)
            verify(card.flickable.clip)
            // The row under the card lies below it and inside the panel.
            const next = findChild(overlay, "nextButton")
            const submit = findChild(overlay, "submitAllButton")
            const button = next.visible ? next : submit
            const buttonTop = button.mapToItem(panel, 0, 0).y
            verify(buttonTop >= card.mapToItem(panel, 0, card.height).y, "the buttons sit below the card")
            verify(buttonTop + button.height <= panel.height, "the buttons are inside the panel")
            verify(overlay.mapToItem(panel, 0, 0).y >= -0.5, "the questions start inside the panel")
            // The last option scrolls into view and takes a click, once the
            // card made with these questions has laid out its rows.
            const other = findChild(overlay, "otherOption")
            tryVerify(() => !isPolishScheduled(other.parent))
            card.flickable.contentY = card.flickable.contentHeight - card.flickable.height
            const otherTop = other.mapToItem(card, 0, 0).y
            verify(otherTop >= 0 && otherTop + other.height <= card.height + 0.5, "Other is in view at " + otherTop)
            mouseClick(other)
            tryVerify(() => overlay.pager.showCustomInput)
        }

        function test_theActivityRowShowsTheTool() {
            const panel = makePanel()
            Fixture.runTool("Bash", "make -j4")
            const row = findChild(panel, "statusRow")
            tryVerify(() => row.visible)
            compare(row.label, "Running command")
            compare(row.symbol, "terminal")
            compare(row.description, "make -j4")
            const restarts = row.pulseRestarts
            Fixture.runTool("Read", "/src/main.cpp")
            tryCompare(row, "symbol", "doc.text")
            compare(row.description, "/src/main.cpp")
            tryVerify(() => row.pulseRestarts > restarts)
        }

        // The row is kept once made; hidden after the turn, its pulse rests,
        // or the window would go on drawing every frame for it.
        function test_theActivityRowRestsWhileHidden() {
            const panel = makePanel()
            Fixture.runTool("Bash", "make -j4")
            const row = findChild(panel, "statusRow")
            tryVerify(() => row.visible && row.isAnimating)
            Fixture.setProcessing(false)
            tryVerify(() => !row.visible)
            tryVerify(() => !row.isAnimating, 1000, "the hidden row still pulses")
            Fixture.runTool("Read", "/src/main.cpp")
            tryVerify(() => row.visible && row.isAnimating)
        }
    }
}
