import QtQuick
import QtTest
import Velmo.Theme
import Velmo.Rendering

Item {
    id: stage
    width: 300
    height: 400

    TestCase {
        name: "MarkdownTableView"
        when: windowShown

        Component { id: tableView; MarkdownTableView { width: 280 } }

        function test_stripesRulesAndAlignment() {
            const t = createTemporaryObject(tableView, stage, { table: {
                headers: ["Name", "Count", "Note"],
                rows: [["alpha", "1", "**bold**"], ["beta", "2", ""], ["gamma", "3", ""]],
                alignments: [0, 2] } })
            const layout = t.layout
            compare(layout.alignment(1), Qt.AlignRight)
            compare(layout.alignment(2), Qt.AlignLeft)
            compare(t.dataRows.count, 3)
            const background = i => t.dataRows.itemAt(i).children[0]
            const rule = i => t.dataRows.itemAt(i).children[1]
            compare(background(0).color, Qt.rgba(0, 0, 0, 0))
            verify(background(1).color.a > 0)
            compare(background(2).color, Qt.rgba(0, 0, 0, 0))
            verify(rule(0).visible && rule(1).visible)
            verify(!rule(2).visible)
            // Cells of a column share its width; the table fills the view.
            compare(background(0).children[0].children[1].width, background(1).children[0].children[1].width)
            verify(t.scroller.contentWidth >= t.width)
        }

        function test_wideTableScrollsSideways() {
            const wide = "a very long cell that cannot fit in the narrow view at all, really"
            const t = createTemporaryObject(tableView, stage, { table: {
                headers: ["h", "i"], rows: [[wide, "x"]], alignments: [] } })
            verify(t.scroller.contentWidth > t.width)
            t.scroller.contentX = 50
            compare(t.scroller.contentX, 50)
        }

        function test_followsTheStyle() {
            const t = createTemporaryObject(tableView, stage, { table: { headers: ["h"], rows: [], alignments: [] } })
            for (let style = 0; style < 6; ++style) {
                Theme.layoutStyle = style
                compare(t.headerBackground.color, Theme.cardBackground)
            }
            Theme.layoutStyle = 0
        }
    }
}
