import QtQuick
import QtTest
import Velmo.Controls
import Velmo.Theme
import "LayoutStyles.js" as LayoutStyles

// TestCase itself is never shown: the controls live on a visible stage.
Item {
    id: stage
    width: 400
    height: 500

    TestCase {
        id: testCase
        name: "PopoverList"
        when: windowShown

        ListModel { id: shortModel }
        ListModel { id: longModel }

        Component { id: popoverList; PopoverList { width: 320 } }
        SignalSpy { id: activatedSpy; signalName: "activated" }

        function fill(model, sections) {
            model.clear()
            sections.forEach((section, i) => model.append({
                title: "<b>cmd" + i + "</b>", subtitle: "does thing " + i, icon: "", section: section, badge: ""
            }))
        }

        function init_data() { return LayoutStyles.rows() }
        function cleanupTestCase() { Theme.layoutStyle = 0 }

        function headings(popover) {
            const children = popover.listView.contentItem.children
            const items = []
            for (let i = 0; i < children.length; ++i)
                items.push(children[i])
            return items.filter(item => item.section !== undefined && item.visible)
                        .sort((a, b) => a.y - b.y)
                        .map(item => item.text)
        }

        function centreOffset(popover) {
            const list = popover.listView
            const item = list.currentItem
            const centre = item.mapToItem(list, 0, item.height / 2).y
            return Math.abs(centre - list.height / 2)
        }

        function test_heightIsCappedAt300(data) {
            Theme.layoutStyle = data.style
            fill(shortModel, ["Commands", "Commands"])
            const small = createTemporaryObject(popoverList, stage, { model: shortModel })
            verify(small.height > 0 && small.height < 300)
            fill(longModel, Array(40).fill("Commands"))
            const big = createTemporaryObject(popoverList, stage, { model: longModel })
            compare(big.height, 300)
            verify(big.listView.contentHeight > 300)
        }

        function test_headingsMarkEachRun(data) {
            Theme.layoutStyle = data.style
            fill(shortModel, ["Commands", "Commands", "Skills", "Commands", "Routine", "Routine"])
            const p = createTemporaryObject(popoverList, stage, { model: shortModel })
            waitForRendering(p)
            compare(headings(p), ["Commands", "Skills", "Commands", "Routine"])
        }

        function test_selectionStaysCentredAfterKeyMoves(data) {
            Theme.layoutStyle = data.style
            fill(longModel, Array(40).fill("Commands"))
            const p = createTemporaryObject(popoverList, stage, { model: longModel, currentIndex: 0 })
            p.forceActiveFocus()
            for (let i = 0; i < 15; ++i)
                keyClick(Qt.Key_Down)
            compare(p.currentIndex, 15)
            tryVerify(() => centreOffset(p) < 1, 2000, "the selected row is centred")
            keyClick(Qt.Key_Up)
            compare(p.currentIndex, 14)
            tryVerify(() => centreOffset(p) < 1, 2000, "the selected row is centred")
            compare(p.listView.currentItem.title, "<b>cmd14</b>")
        }

        function test_upFromFirstWrapsToLastAndShowsIt(data) {
            Theme.layoutStyle = data.style
            fill(longModel, Array(40).fill("Commands"))
            const p = createTemporaryObject(popoverList, stage, { model: longModel, currentIndex: 0 })
            p.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(p.currentIndex, 39)
            const list = p.listView
            tryVerify(() => {
                const bottom = list.currentItem.mapToItem(list, 0, list.currentItem.height).y
                return bottom <= list.height && bottom > list.height - list.currentItem.height
            }, 2000, "the last row is in view")
        }

        function test_clickAndReturnActivate(data) {
            Theme.layoutStyle = data.style
            fill(shortModel, ["Commands", "Skills", "Skills"])
            const p = createTemporaryObject(popoverList, stage, { model: shortModel, currentIndex: 0 })
            activatedSpy.target = p
            activatedSpy.clear()
            waitForRendering(p)
            const row = p.listView.itemAtIndex(2)
            mouseClick(row)
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 2)
            p.currentIndex = 1
            p.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(activatedSpy.count, 2)
            compare(activatedSpy.signalArguments[1][0], 1)
        }

        function test_rowsShowDataAsPlainText(data) {
            Theme.layoutStyle = data.style
            fill(shortModel, ["Commands"])
            shortModel.setProperty(0, "badge", "routine")
            const p = createTemporaryObject(popoverList, stage, { model: shortModel, currentIndex: 0 })
            waitForRendering(p)
            const row = p.listView.itemAtIndex(0)
            compare(row.title, "<b>cmd0</b>")
            compare(row.subtitle, "does thing 0")
            compare(row.badge, "routine")
            compare(p.listView.highlightItem.color.toString(), Theme.fill.toString())
        }
    }
}
