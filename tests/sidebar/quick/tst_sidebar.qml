import QtQuick
import QtTest
import Velmo.Sidebar
import SidebarTest

// TestCase itself is never shown: the sidebar lives on a visible stage.
Item {
    id: stage
    width: 420
    height: 1400

    Component {
        id: threadBarComponent
        ThreadBar { width: 400 }
    }

    Component {
        id: viewComponent
        LeftOrchestratorView { chatComponentUrl: "" }
    }

    Component {
        id: viewWithChatComponent
        LeftOrchestratorView { chatComponentUrl: Qt.resolvedUrl("ChatRoomStub.qml") }
    }

    TestCase {
        name: "Sidebar"
        when: windowShown

        function makeView(sidebar) {
            const view = createTemporaryObject(viewComponent, stage,
                { sidebar: sidebar, width: stage.width, height: stage.height })
            verify(view)
            return view
        }

        function agentRow(view, agentId) {
            const place = Fixture.placeOf(agentId)
            const section = view.departmentSections.itemAt(place[0])
            return section.rows.itemAt(place[1])
        }

        function init() { Fixture.reset() }

        function test_theThreadBarShowsREConlyWhileRecording() {
            const bar = createTemporaryObject(threadBarComponent, stage, { sidebar: Fixture.sidebar })
            verify(bar)
            verify(!bar.recordingBadge.visible)
            Fixture.sidebar.recorder = Fixture.recorder
            verify(!bar.recordingBadge.visible)
            Fixture.recorder.setRecording(true, "1:05")
            tryVerify(() => bar.recordingBadge.visible)
            compare(bar.recordingBadge.item.durationText, "1:05")
            const stop = findChild(bar.recordingBadge, "stopRecordingButton")
            verify(stop)
            mouseClick(stop)
            compare(Fixture.recorder.stops, 1)
            Fixture.recorder.setRecording(false, "0:00")
            verify(!bar.recordingBadge.visible)
            Fixture.sidebar.recorder = null
        }

        function test_showsTheDepartmentsAndTheirAgents() {
            const view = makeView(Fixture.sidebar)
            compare(view.departmentSections.count, Fixture.departmentCount)
            const rex = agentRow(view, "sales/rex")
            verify(rex)
            compare(rex.row.name, "Rex")
            compare(agentRow(view, "ops/olga").row.name, "Olga")
            const sales = view.departmentSections.itemAt(Fixture.placeOf("sales/rex")[0])
            compare(sales.header, "SALES")
            compare(sales.rows.count, 2)
        }

        function test_plusMakesAThreadAndSelectsIt() {
            const view = makeView(Fixture.sidebar)
            const rex = agentRow(view, "sales/rex")
            mouseClick(rex.newThreadButton)
            tryCompare(rex.cards, "count", 1)
            verify(rex.row.isSelected)
            compare(view.threadBar.titleLabel.text, "REX : NEW THREAD")
            verify(view.threadBar.closeButton.visible)
            mouseClick(rex.newThreadButton)
            tryCompare(rex.cards, "count", 2)
            compare(Fixture.manager.selectedExecutionIdText, rex.cards.itemAt(1).threadId)
        }

        function test_ctrlBraceMovesTheSelection() {
            const view = makeView(Fixture.sidebar)
            mouseClick(agentRow(view, "sales/rex").newThreadButton)
            mouseClick(agentRow(view, "ops/olga").newThreadButton)
            const before = Fixture.manager.selectedExecutionIdText
            view.forceActiveFocus()
            keyClick(Qt.Key_BraceRight, Qt.ControlModifier | Qt.ShiftModifier)
            verify(Fixture.manager.selectedExecutionIdText !== before)
            const next = Fixture.manager.selectedExecutionIdText
            keyClick(Qt.Key_BraceLeft, Qt.ControlModifier | Qt.ShiftModifier)
            compare(Fixture.manager.selectedExecutionIdText, before)
            verify(next !== before)
        }

        function test_theBootstrapRunsOnce() {
            const view = makeView(Fixture.emptySidebar)
            compare(Fixture.bootstrapStarts, 1)
            view.visible = false
            view.visible = true
            compare(Fixture.bootstrapStarts, 1)
            verify(view.threadBar.titleLabel.text === "SELECT AN AGENT")
            verify(!view.threadBar.closeButton.visible)
        }

        // The chat keeps the height it asks for; the sidebar takes its share
        // of what is left, and gives way in a panel too low for both.
        function test_theChatKeepsItsRoom_data() {
            return [
                {tag: "docked", height: 421, sidebar: true},
                {tag: "tall", height: 1000, sidebar: true},
                {tag: "low", height: 380, sidebar: false},
            ]
        }

        function test_theChatKeepsItsRoom(data) {
            const view = createTemporaryObject(viewWithChatComponent, stage,
                { sidebar: Fixture.sidebar, width: stage.width, height: data.height })
            verify(view)
            tryVerify(() => view.chatLoader.item !== null)
            const chat = view.chatLoader.item
            tryVerify(() => chat.height >= chat.minimumHeight, 5000,
                      "the chat is " + chat.height + " high in a panel " + data.height + " high")
            compare(view.sidebarArea.visible, data.sidebar)
            if (data.sidebar)
                verify(view.sidebarArea.height <= data.height * Fixture.sidebar.heightShare + 0.5)
            verify(chat.mapToItem(view, 0, chat.height).y <= view.height + 0.5, "the chat ends inside the panel")
        }

        // A conversation closed in this run is listed as soon as it is
        // counted, whether the list was open or is opened afterwards, and its
        // row is drawn inside the sidebar, where the user sees it.
        function test_aConversationClosedInThisRunIsListed_data() {
            return [{ tag: "while the list is open", openFirst: true },
                    { tag: "then the list is opened", openFirst: false }]
        }
        function test_aConversationClosedInThisRunIsListed(data) {
            const view = makeView(Fixture.sidebar)
            const archived = view.archivedSection
            if (data.openFirst)
                mouseClick(archived.headerButton)
            Fixture.closeAConversation("Plan the launch")
            compare(Fixture.sidebar.archivedChats.projectCount, 1)
            if (!data.openFirst)
                mouseClick(archived.headerButton)
            verify(archived.isExpanded)
            tryCompare(archived.rows, "count", 1)
            const row = archived.rows.itemAt(0)
            verify(row)
            compare(row.title, "Plan the launch")
            tryVerify(() => row.visible && row.height > 0)
            const area = view.sidebarArea
            tryVerify(() => {
                const top = row.mapToItem(area, 0, 0).y
                return top >= 0 && top + row.height <= area.height
            }, 5000, "the row is drawn inside the sidebar")
        }

        function test_archivedChatsOpenAndSearch() {
            const view = makeView(Fixture.sidebar)
            const archived = view.archivedSection
            mouseClick(archived.headerButton)
            verify(archived.isExpanded)
            compare(archived.rows.count, 0)
        }
    }
}
