import QtQuick
import QtTest
import Velmo.Calendar

Item {
    id: root
    width: 700
    height: 600

    Component { id: dayComponent; CalendarDayView { width: 500; height: 500 } }
    Component { id: monthComponent; CalendarMonthView { width: 500; height: 400 } }
    Component { id: sheetComponent; CalendarEventSheet { width: 600; height: 600 } }

    TestCase {
        name: "CalendarViews"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_day_view_blocks() {
            const view = createTemporaryObject(dayComponent, root, { viewModel: fixture.makeViewModel(0) })
            tryVerify(() => view.blocks.rowCount() === 4)
            // Events at 05:00 and 23:00 stay reachable: the range grows to them.
            compare(view.blocks.startHour, 5)
            compare(view.blocks.endHour, 24)
            verify(findNamed(view, "block_early").y >= 0)
            verify(findNamed(view, "block_late").y + 22 <= view.flickable.contentHeight)
            // The events arrived after the view opened; it still opens at 6:00.
            tryCompare(view.flickable, "contentY", (6 - view.blocks.startHour) * 60)
            // Overlapping blocks sit side by side.
            const a = findNamed(view, "block_a")
            const b = findNamed(view, "block_b")
            verify(a.x + a.width <= b.x || b.x + b.width <= a.x, "the overlapping blocks overlap")
            compare(a.y, 5 * 60)
            compare(b.y, 5.5 * 60)
            // The block draws its row: an agent's proposed event is orange, titled and timed.
            compare(b.title, "Event b")
            compare(b.tone, "orange")
            verify(b.isProposed)
            verify(b.timeText.indexOf(":30") > 0)
        }

        function test_day_view_click_creates_at_time() {
            const model = fixture.makeViewModel(0)
            const view = createTemporaryObject(dayComponent, root, { viewModel: model })
            tryVerify(() => view.blocks.rowCount() === 4)
            const area = findNamed(view, "gridArea")
            // 95 points below the 6:00 line (the grid starts at 5:00 here).
            const sixLine = (6 - view.blocks.startHour) * 60
            view.flickable.contentY = 0
            mouseClick(area, 40, sixLine + 95)
            verify(model.editor !== null)
            compare(model.editor.start.getHours(), 7)
            compare(model.editor.start.getMinutes(), 35)
        }

        function test_month_view() {
            const view = createTemporaryObject(monthComponent, root, { viewModel: fixture.makeViewModel(2) })
            compare(view.cells.rowCount(), 42)
            const cell = findNamed(view, "cell_2025-03-12")
            verify(cell !== null)
            tryCompare(cell, "moreText", "+1")
            compare(cell.dotTones.length, 3)
            compare(findNamed(view, "cell_2025-02-24").isCurrentMonth, false)
            mouseClick(cell)
            compare(view.viewModel.viewMode, 0)
        }

        function test_editor_refuses_end_before_start() {
            const model = fixture.makeViewModel(0)
            model.startCreating(new Date(2025, 2, 12, 10, 0))
            const sheet = createTemporaryObject(sheetComponent, root, { viewModel: model })
            const save = findNamed(sheet, "saveButton")
            model.editor.title = "Review"
            verify(save.enabled)
            model.editor.setEndAt(2025, 3, 12, 9, 0)
            verify(!save.enabled)
            const message = findNamed(sheet, "validationMessage")
            verify(message.visible)
            compare(message.text, "The end is before the start")
        }

        // Every visible part of the card lies inside it: rows wrap to its width.
        function inside(item, card) {
            const box = item.mapToItem(card, 0, 0, item.width, item.height)
            return box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= card.width + 0.5
                && box.y + box.height <= card.height + 0.5
        }
        function checkInside(item, card) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible || child.width <= 0 || child.height <= 0)
                    continue
                verify(inside(child, card), "outside the card: " + (child.objectName || child.text || child)
                       + " at " + JSON.stringify(child.mapToItem(card, 0, 0, child.width, child.height)))
                checkInside(child, card)
            }
        }

        function test_read_only_sheet_fits_its_card() {
            const model = fixture.makeRoutineSheet()
            verify(model.editor !== null)
            compare(model.editor.mode, CalendarEventEditor.ReadOnly)
            const sheet = createTemporaryObject(sheetComponent, root, { viewModel: model })
            const card = findNamed(sheet, "sheetCard")
            waitForRendering(sheet)
            for (const name of ["routineBadge", "topicValue", "cancelButton"]) {
                const part = findNamed(card, name)
                verify(part !== null && part.visible, name)
                verify(inside(part, card), name + " is outside the card")
            }
            checkInside(card, card)
        }

        // Opens a date field's picker, picks `day` of the shown month (or
        // keeps the chosen one when 0) and presses Done.
        function pickDay(field, day) {
            mouseClick(field)
            let popup = null
            for (let i = 0; i < field.data.length; ++i)
                if (field.data[i].opened !== undefined)
                    popup = field.data[i]
            verify(popup !== null)
            tryVerify(() => popup.opened)
            const grid = findNamed(popup.contentItem, "dayGrid")
            // The field's own day is the one marked, and only it.
            const cells = []
            for (let i = 0; i < grid.contentItem.children.length; ++i)
                if (grid.contentItem.children[i].model !== undefined && grid.contentItem.children[i].color !== undefined)
                    cells.push(grid.contentItem.children[i])
            const plain = String(cells.find(cell => cell.model.day !== field.value.getDate()).color)
            const marked = cells.filter(cell => String(cell.color) !== plain)
            compare(marked.length, 1)
            compare(marked[0].model.day, field.value.getDate())
            compare(marked[0].model.month, field.value.getMonth())
            if (day > 0) {
                let cell = null
                for (let i = 0; i < grid.contentItem.children.length; ++i) {
                    const candidate = grid.contentItem.children[i]
                    if (candidate.model && candidate.model.day === day && candidate.model.month === grid.month)
                        cell = candidate
                }
                verify(cell !== null, "no cell for day " + day)
                mouseClick(cell)
            }
            mouseClick(findNamed(popup.contentItem, "doneButton"))
            tryVerify(() => !popup.opened)
        }

        // A picked day stays that day, at the chosen time, in every time
        // zone (the test runs east and west of UTC too); an early hour whose
        // UTC date is the day before keeps its own day.
        function test_date_field_keeps_the_picked_day() {
            const model = fixture.makeViewModel(0)
            model.startCreating(new Date(2025, 2, 12, 1, 30))
            const sheet = createTemporaryObject(sheetComponent, root, { viewModel: model })
            const field = findNamed(sheet, "startField")
            pickDay(field, 0)
            compare(model.editor.start.getDate(), 12)
            compare(model.editor.start.getHours(), 1)
            compare(model.editor.start.getMinutes(), 30)
            pickDay(field, 14)
            compare(model.editor.start.getMonth(), 2)
            compare(model.editor.start.getDate(), 14)
            compare(model.editor.start.getHours(), 1)
            compare(model.editor.start.getMinutes(), 30)
            const end = findNamed(sheet, "endField")
            pickDay(end, 20)
            compare(model.editor.end.getDate(), 20)
        }

        function test_host_renews_view_model() {
            const host = fixture.makeHost()
            const first = host.viewModel
            verify(first !== null)
            host.renew()
            verify(host.viewModel !== first)
        }
    }
}
