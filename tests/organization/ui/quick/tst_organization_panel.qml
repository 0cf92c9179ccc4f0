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

        function test_timeSubmenusTickTheTimeTheRoutineRunsAt_data() {
            return [
                { tag: "08:00 PM", trigger: "08:00 PM", submenu: "Trigger Time", ticked: ["20:00"] },
                { tag: "8:00 PM", trigger: "8:00 PM", submenu: "Trigger Time", ticked: ["20:00"] },
                { tag: "8:00 p.m.", trigger: "8:00 p.m.", submenu: "Trigger Time", ticked: ["20:00"] },
                { tag: "8:00", trigger: "8:00", submenu: "Trigger Time", ticked: ["08:00"] },
                { tag: "08:00 UTC", trigger: "08:00 UTC", submenu: "Trigger Time", ticked: ["08:00"] },
                { tag: "12:00 AM", trigger: "12:00 AM", submenu: "Trigger Time", ticked: ["00:00"] },
                { tag: "08:30", trigger: "08:30", submenu: "Trigger Time", ticked: [] },
                { tag: "no time", trigger: "soon", submenu: "Trigger Time", ticked: [] },
                { tag: "start 9:00", trigger: "30m @ 9:00", continuous: true, submenu: "Start Time", ticked: ["09:00"] },
                { tag: "start 09:00", trigger: "every 30m @ 09:00", continuous: true, submenu: "Start Time",
                  ticked: ["09:00"] },
                { tag: "start 8:00 PM", trigger: "30m @ 8:00 PM", continuous: true, submenu: "Start Time",
                  ticked: ["20:00"] },
                { tag: "start range", trigger: "30m @ 08:00-18:00", continuous: true, submenu: "Start Time",
                  ticked: [] },
                { tag: "start any time", trigger: "30m", continuous: true, submenu: "Start Time", ticked: ["Any time"] },
            ]
        }

        // The submenu of the routine's time ticks the entry that names the
        // time the routine runs at, however its file spells that time.
        function test_timeSubmenusTickTheTimeTheRoutineRunsAt(data) {
            Fixture.reset(data.trigger, data.continuous === true)
            const view = makeView()
            open(view, "Routines")
            tryVerify(() => rowsOf(view)["Daily Report"] !== undefined)
            const menu = openRoutineMenu(view)
            const at = indexOf(menu, (item, sub) => sub !== null && sub.title.startsWith(data.submenu))
            verify(at >= 0, data.submenu)
            const sub = menu.menuAt(at)
            click(menu.itemAt(at))
            tryVerify(() => sub.opened)
            const ticked = []
            for (let i = 0; i < sub.count; ++i) {
                const item = sub.itemAt(i)
                if (item && item.text && item.icon.source.toString().startsWith("image://icon/checkmark?"))
                    ticked.push(item.text)
            }
            compare(ticked, data.ticked)
            menu.close()
        }

        // Turns the wheel over `item`: `notches` whole notches (down when
        // positive) in events of `eighths` eighths of a degree each.
        function turnWheel(item, notches, eighths) {
            const events = Math.abs(notches) * 120 / eighths
            for (let i = 0; i < events; ++i)
                mouseWheel(item, item.width / 2, item.height / 2, 0, notches > 0 ? -eighths : eighths)
        }

        function test_timePickersMoveByWheelAndKeys_data() {
            return [
                { tag: "30 notches down on the minutes", picker: "minuteTumbler", wheel: 30, hour: 8, minute: 30 },
                { tag: "3 notches down on the hours", picker: "hourTumbler", wheel: 3, hour: 11, minute: 0 },
                { tag: "a notch up on the minutes wraps", picker: "minuteTumbler", wheel: -1, hour: 8, minute: 59 },
                { tag: "a fine wheel's eighth steps make a notch", picker: "minuteTumbler", wheel: 2, eighths: 15,
                  hour: 8, minute: 2 },
                { tag: "a click then 30 Down on the minutes", picker: "minuteTumbler", click: true, keys: 30,
                  hour: 8, minute: 30 },
                { tag: "a click then 2 Up on the hours", picker: "hourTumbler", click: true, keys: -2, hour: 6,
                  minute: 0 },
                { tag: "Down as the sheet opens moves the hours", keys: 1, hour: 9, minute: 0 },
                { tag: "Tab then Down moves the minutes", tab: true, keys: 1, hour: 8, minute: 1 },
            ]
        }

        // The wheel over a picker and the arrow keys once it has the focus
        // move its entries, and Apply writes the time they show.
        function test_timePickersMoveByWheelAndKeys(data) {
            const view = makeView()
            const sheet = findChild(view, "triggerTimeSheet")
            Fixture.model.beginCustomTrigger("sales/Daily Report")
            tryVerify(() => sheet.opened)
            compare(Fixture.model.customTriggerHour, 8)
            compare(Fixture.model.customTriggerMinute, 0)
            const hours = findChild(sheet.contentItem, "hourTumbler")
            const minutes = findChild(sheet.contentItem, "minuteTumbler")
            waitForRendering(sheet.contentItem)
            const picker = data.picker ? findChild(sheet.contentItem, data.picker) : null
            if (data.wheel)
                turnWheel(picker, data.wheel, data.eighths || 120)
            if (data.click)
                mouseClick(picker)
            if (data.tab)
                keyClick(Qt.Key_Tab)
            for (let i = 0; i < Math.abs(data.keys || 0); ++i)
                keyClick(data.keys > 0 ? Qt.Key_Down : Qt.Key_Up)
            compare(Fixture.model.customTriggerHour, data.hour)
            compare(Fixture.model.customTriggerMinute, data.minute)
            compare(hours.currentIndex, data.hour)
            compare(minutes.currentIndex, data.minute)
            Fixture.model.applyCustomTrigger()
            const line = "- **Trigger:** " + String(data.hour).padStart(2, "0") + ":"
                + String(data.minute).padStart(2, "0")
            tryVerify(() => Fixture.routineFileText("Daily Report").split("\n").includes(line), 3000,
                      Fixture.routineFileText("Daily Report"))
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
