import QtQuick
import QtTest
import Velmo.Organization
import OrganizationTest

Item {
    id: root
    width: 360
    height: 900
    visible: true

    Component {
        id: viewComponent
        OrganizationOverviewView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "OrganizationOverviewView"
        when: windowShown

        function init() {
            Fixture.reset()
        }

        function makeView() {
            const view = createTemporaryObject(viewComponent, root, { model: Fixture.model })
            verify(view)
            return view
        }

        // The rows the list has made, by title.
        function rowsOf(view) {
            const list = findChild(view, "organizationTree")
            const rows = {}
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].row)
                    rows[children[i].row.title] = children[i]
            }
            return rows
        }

        function open(view, title) {
            tryVerify(() => rowsOf(view)[title] !== undefined, 3000, title)
            mouseClick(rowsOf(view)[title])
        }

        function test_sectionsAndCounts() {
            const view = makeView()
            tryVerify(() => rowsOf(view)["Departments"] !== undefined)
            const rows = rowsOf(view)
            for (const title of ["Calendar", "Agents", "Departments", "Routines", "Memory", "Integrations"])
                verify(rows[title] !== undefined, title)
            compare(rows["Departments"].row.count, 2)
            compare(rows["Routines"].row.count, 2)
            compare(rows["Agents"].row.count, 1)
        }

        function test_singularAndPluralLabels() {
            const view = makeView()
            open(view, "Calendar")
            tryVerify(() => rowsOf(view)["Today: 1 event"] !== undefined)
            verify(rowsOf(view)["2 routines — none scheduled"] !== undefined)
        }

        function test_routineRowsCarryTheRunButton() {
            const view = makeView()
            open(view, "Routines")
            tryVerify(() => rowsOf(view)["Daily Report"] !== undefined)
            const row = rowsOf(view)["Daily Report"]
            compare(row.row.badgeText, "Daily")
            const run = findChild(row, "runRoutineButton")
            verify(run && run.visible)
        }

        function test_routineMenuNestsItsChoices() {
            const view = makeView()
            open(view, "Routines")
            tryVerify(() => rowsOf(view)["Daily Report"] !== undefined)
            mouseClick(rowsOf(view)["Daily Report"], 40, 5, Qt.RightButton)
            let menu = null
            tryVerify(() => (menu = findChild(view, "routineScheduleMenu")) !== null)
            const submenus = []
            for (let i = 0; i < menu.count; ++i) {
                const sub = menu.menuAt(i)
                if (sub)
                    submenus.push(sub.title)
            }
            compare(submenus, ["Cadence", "Trigger Time (08:00)", "Max Runs", "Agent"])
            compare(menu.itemAt(0).text, "Enable Schedule")
            menu.close()
        }

        // Where an item's text starts in its menu: the text item its label draws.
        function textStart(menu, item) {
            const parts = item.contentItem.children
            for (let i = 0; i < parts.length; ++i) {
                if (parts[i].text === item.text)
                    return Math.round(parts[i].mapToItem(menu.contentItem, 0, 0).x)
            }
            return -1
        }

        // Rows with an icon and rows without, submenus' titles and their
        // items: every text of the menu starts in one column.
        function test_routineMenuTextsShareOneColumn() {
            const view = makeView()
            open(view, "Routines")
            tryVerify(() => rowsOf(view)["Daily Report"] !== undefined)
            mouseClick(rowsOf(view)["Daily Report"], 40, 5, Qt.RightButton)
            let menu = null
            tryVerify(() => (menu = findChild(view, "routineScheduleMenu")) !== null)
            tryVerify(() => menu.opened)
            const starts = {}
            let withIcon = 0
            let withoutIcon = 0
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                if (!item || !item.text)
                    continue
                starts[item.text] = textStart(menu, item)
                if (item.icon.source.toString().length > 0)
                    ++withIcon
                else
                    ++withoutIcon
            }
            verify(withIcon > 0 && withoutIcon > 0, JSON.stringify(starts))
            const column = starts["Enable Schedule"]
            verify(column > 0)
            for (const text in starts)
                compare(starts[text], column, text + " in " + JSON.stringify(starts))
            const cadence = menu.menuAt(menu.count - 4)
            verify(cadence && cadence.title === "Cadence")
            cadence.open()
            tryVerify(() => cadence.opened)
            for (let i = 0; i < cadence.count; ++i) {
                const item = cadence.itemAt(i)
                if (item && item.text)
                    compare(textStart(cadence, item), column, item.text)
            }
            cadence.close()
            menu.close()
        }

        function test_integrationsListTheSite() {
            const view = makeView()
            open(view, "Integrations")
            tryVerify(() => rowsOf(view)["shop.example"] !== undefined, 5000)
            const site = rowsOf(view)["shop.example"]
            compare(site.row.badgeText, "Map Only")
            compare(rowsOf(view)["Integrations"].row.count, 1)
            mouseClick(site)
            tryVerify(() => rowsOf(view)["1 pages, 2 selectors"] !== undefined)
        }
    }
}
