import QtQuick
import QtTest
import Velmo.Organization
import AgentBrowserTest

Item {
    id: root
    width: 320
    height: 400
    visible: true

    Component {
        id: browserComponent
        AgentBrowserView { width: root.width; height: 220 }
    }
    Component {
        id: headerComponent
        ActiveAgentHeaderView { width: root.width }
    }

    TestCase {
        name: "AgentBrowserView"
        when: windowShown

        function init() { Fixture.reset() }

        // The delegates the list has made, by row key.
        function rowsOf(view) {
            const rows = {}
            const children = view.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const item = children[i]
                if (item.row && item.visible)
                    rows[item.row.key] = item
            }
            return rows
        }

        function test_departmentsOpenOntoCardsAndCardsChooseAgents() {
            const view = createTemporaryObject(browserComponent, root, { browser: Fixture.browser })
            verify(view)
            let rows = rowsOf(view)
            compare(Object.keys(rows).length, 2)
            verify(rows["dept/sales"])
            compare(findChild(rows["dept/sales"], "agentCount").text, "2")
            compare(findChild(rows["dept/ops"], "agentCount").text, "1")

            mouseClick(rows["dept/sales"])
            tryVerify(() => rowsOf(view)["agent/sales/rex"] !== undefined)
            rows = rowsOf(view)
            compare(Object.keys(rows).length, 4)

            Fixture.setStatus("sales/rex", "processing")
            tryVerify(() => findChild(rowsOf(view)["agent/sales/rex"], "busyIndicator").visible)
            verify(!findChild(rowsOf(view)["agent/sales/hana"], "busyIndicator").visible)

            mouseClick(rowsOf(view)["agent/sales/rex"])
            compare(Fixture.chosenAgent, "sales/rex")
            compare(Fixture.chosenDepartment, "")

            mouseClick(rowsOf(view)["dept/sales"])
            tryVerify(() => rowsOf(view)["agent/sales/rex"] === undefined)
        }

        // Given less room than all its rows need, the list ends below the
        // last row that shows whole, never through one.
        function test_heightEndsBelowAWholeRow_data() {
            return [
                { tag: "all rows fit", row: -1, part: 0 },
                { tag: "halfway through the second row", row: 1, part: 0.5 },
                { tag: "just into the third row", row: 2, part: 0.05 },
                { tag: "just short of the third row's end", row: 2, part: 0.95 },
                { tag: "at the third row's end", row: 2, part: 1 }
            ]
        }

        function test_heightEndsBelowAWholeRow(data) {
            const view = createTemporaryObject(browserComponent, root, { browser: Fixture.browser })
            mouseClick(rowsOf(view)["dept/sales"])
            tryVerify(() => Object.keys(rowsOf(view)).length === 4)
            const rows = Object.values(rowsOf(view)).sort((a, b) => a.y - b.y)
            const bottom = (i) => view.topMargin + rows[i].y + rows[i].height
            if (data.row < 0) {
                compare(view.heightWithin(view.implicitHeight + 50), view.implicitHeight)
                return
            }
            const limit = view.topMargin + rows[data.row].y + rows[data.row].height * data.part
            const height = view.heightWithin(limit)
            compare(height, data.part >= 1 ? bottom(data.row) : bottom(data.row - 1))
            for (const row of rows) {
                const top = view.topMargin + row.y
                verify(top >= height || top + row.height <= height, "a row crosses the list's lower edge")
            }
        }

        // A name that fits is shown whole: a long department name gives way first.
        function test_headerKeepsANameThatFits() {
            Fixture.resetWith("engineering-and-infrastructure-operations", "Lead Engineer")
            const header = createTemporaryObject(headerComponent, root, { model: Fixture.header })
            Fixture.activate("ops/olga")
            header.width = 40
            waitForRendering(header)
            Fixture.activate("engineering-and-infrastructure-operations/lead-engineer")
            header.width = root.width
            verify(Fixture.header.isShown)
            const name = findChild(header, "agentName")
            const department = findChild(header, "departmentName")
            compare(name.text, "Lead Engineer")
            tryVerify(() => !name.truncated, 2000, "the name is cut: " + name.width + " of " + name.implicitWidth)
            verify(department.truncated)
        }

        function test_headerNamesTheActiveAgent() {
            const header = createTemporaryObject(headerComponent, root, { model: Fixture.header })
            verify(header)
            Fixture.activate("ops/olga")
            verify(Fixture.header.isShown)
            compare(findChild(header, "agentName").text, "Olga")
            compare(findChild(header, "departmentName").text, "Ops")
            compare(findChild(header, "statusWord").text, "Idle")
            verify(!findChild(header, "listeningBadge").visible)
            verify(!findChild(header, "runningStrip").visible)
        }
    }
}
