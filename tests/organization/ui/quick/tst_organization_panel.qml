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

        // The routine menu of "Daily Report", opened by a right-click once the
        // last one has gone.
        function openRoutineMenu(view) {
            tryVerify(() => findChild(view, "routineScheduleMenu") === null)
            mouseClick(rowsOf(view)["Daily Report"], 40, 5, Qt.RightButton)
            let menu = null
            tryVerify(() => (menu = findChild(view, "routineScheduleMenu")) !== null && menu.opened)
            return menu
        }

        function indexOf(menu, matches) {
            for (let i = 0; i < menu.count; ++i) {
                if (matches(menu.itemAt(i), menu.menuAt(i)))
                    return i
            }
            return -1
        }

        // Moves the highlight of `menu` to row `index` by the Down key.
        function keyDownTo(menu, index) {
            for (let i = 0; i < 2 * menu.count && menu.currentIndex !== index; ++i)
                keyClick(Qt.Key_Down)
            compare(menu.currentIndex, index)
        }

        // A click on a row once the window has drawn it, as a user sees it
        // before clicking: the pointer moves there, presses and releases.
        function click(item) {
            waitForRendering(item)
            mouseMove(item)
            mousePress(item)
            mouseRelease(item)
        }

        // Picks `entry` of the submenu whose title starts with `submenuTitle`:
        // by clicks, or by the arrow keys and Return.
        function pick(view, submenuTitle, entry, byKeys) {
            const menu = openRoutineMenu(view)
            const at = indexOf(menu, (item, sub) => sub !== null && sub.title.startsWith(submenuTitle))
            verify(at >= 0, submenuTitle)
            const sub = menu.menuAt(at)
            if (byKeys) {
                keyDownTo(menu, at)
                keyClick(Qt.Key_Right)
            } else {
                click(menu.itemAt(at))
            }
            tryVerify(() => sub.opened, 3000, submenuTitle)
            const target = indexOf(sub, item => item !== null && item.text === entry)
            verify(target >= 0, entry)
            if (byKeys) {
                keyDownTo(sub, target)
                keyClick(Qt.Key_Return)
            } else {
                click(sub.itemAt(target))
            }
            tryVerify(() => !menu.visible)
        }

        function test_routineSubmenuEntriesReachTheRoutine_data() {
            return [
                { tag: "trigger time by mouse", submenu: "Trigger Time", entry: "20:00", byKeys: false,
                  line: "- **Trigger:** 20:00" },
                { tag: "trigger time by keys", submenu: "Trigger Time", entry: "22:00", byKeys: true,
                  line: "- **Trigger:** 22:00" },
                { tag: "cadence by mouse", submenu: "Cadence", entry: "Weekly", byKeys: false,
                  line: "- **Cadence:** Weekly" },
                { tag: "cadence by keys", submenu: "Cadence", entry: "Monthly", byKeys: true,
                  line: "- **Cadence:** Monthly" },
                { tag: "agent by mouse", submenu: "Agent", entry: "Rep", byKeys: false, line: "- **Agent:** Rep" },
                { tag: "agent by keys", submenu: "Agent", entry: "Rep", byKeys: true, line: "- **Agent:** Rep" },
                { tag: "run limit by mouse", submenu: "Max Runs", entry: "5 runs", byKeys: false, maxRuns: 5 },
                { tag: "run limit by keys", submenu: "Max Runs", entry: "10 runs", byKeys: true, maxRuns: 10 },
                { tag: "custom time by mouse", submenu: "Trigger Time", entry: "Custom...", byKeys: false, sheet: true },
                { tag: "custom time by keys", submenu: "Trigger Time", entry: "Custom...", byKeys: true, sheet: true },
            ]
        }

        // Each submenu's entries reach the routine: a time, a cadence and an
        // agent land in its file, a run limit in the scheduler, and Custom...
        // opens the time sheet at the routine's time.
        function test_routineSubmenuEntriesReachTheRoutine(data) {
            const view = makeView()
            open(view, "Routines")
            tryVerify(() => rowsOf(view)["Daily Report"] !== undefined)
            const before = Fixture.routineFileText("Daily Report")
            verify(before.length > 0)
            pick(view, data.submenu, data.entry, data.byKeys)
            if (data.line) {
                tryVerify(() => Fixture.routineFileText("Daily Report").split("\n").includes(data.line), 3000,
                          Fixture.routineFileText("Daily Report"))
            } else {
                compare(Fixture.routineFileText("Daily Report"), before)
            }
            if (data.maxRuns)
                compare(Fixture.maxRuns("sales/Daily Report"), data.maxRuns)
            const sheet = findChild(view, "triggerTimeSheet")
            if (data.sheet) {
                tryVerify(() => sheet.opened)
                compare(Fixture.model.sheetRoutineName, "Daily Report")
                compare(Fixture.model.customTriggerHour, 8)
                sheet.close()
                tryVerify(() => !Fixture.model.sheetOpen)
            } else {
                verify(!Fixture.model.sheetOpen)
            }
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
