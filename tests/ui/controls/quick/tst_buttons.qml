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
        name: "Buttons"
        when: windowShown

        Component { id: plainButton; PlainButton { x: 20; y: 20 } }
        Component { id: iconButton; IconButton { x: 20; y: 20 } }
        SignalSpy { id: clickSpy; signalName: "clicked" }

        function init_data() { return LayoutStyles.rows() }
        function init() { mouseMove(stage, stage.width - 1, stage.height - 1) }
        function cleanupTestCase() { Theme.layoutStyle = 0 }

        function test_plainButton_hoverCursorAndTooltip(data) {
            Theme.layoutStyle = data.style
            const b = createTemporaryObject(plainButton, stage, { text: "<b>Run</b>", iconName: "play", toolTipText: "Run it", toolTipDelay: 100 })
            clickSpy.target = b
            clickSpy.clear()
            compare(b.cursorShape, Qt.PointingHandCursor)
            verify(b.width > 0 && b.height > 0)
            verify(!b.hovered)
            verify(!b.toolTip || !b.toolTip.visible)
            mouseMove(b)
            verify(b.hovered)
            tryVerify(() => b.toolTip && b.toolTip.visible)
            compare(b.toolTip.text, "Run it")
            // The tip's box wraps its text, so the text sits on the dark background.
            verify(b.toolTip.width > b.toolTip.contentItem.implicitWidth)
            verify(b.toolTip.height > b.toolTip.contentItem.implicitHeight)
            compare(b.toolTip.contentItem.textFormat, Text.PlainText)
            mouseMove(stage, stage.width - 1, stage.height - 1)
            verify(!b.hovered)
            tryCompare(b.toolTip, "visible", false)
            // The tip made at the first hover shows again at the next.
            mouseMove(b)
            tryCompare(b.toolTip, "visible", true)
            mouseMove(stage, stage.width - 1, stage.height - 1)
            tryCompare(b.toolTip, "visible", false)
            mouseClick(b)
            compare(clickSpy.count, 1)
        }

        function test_plainButton_showsTextLiterally(data) {
            Theme.layoutStyle = data.style
            const b = createTemporaryObject(plainButton, stage, { text: "<b>Run</b>" })
            const label = b.contentItem.children[1]
            compare(label.textFormat, Text.PlainText)
            compare(label.text, "<b>Run</b>")
            compare(label.color.toString(), Theme.textPrimary.toString())
        }

        function test_plainButton_withoutTooltipTextShowsNone(data) {
            Theme.layoutStyle = data.style
            const b = createTemporaryObject(plainButton, stage, { text: "Go", toolTipDelay: 0 })
            mouseMove(b)
            verify(b.hovered)
            verify(!b.toolTip || !b.toolTip.visible)
            // A text that comes while the pointer rests on the button shows.
            b.toolTipText = "Go on"
            tryVerify(() => b.toolTip && b.toolTip.visible)
            compare(b.toolTip.text, "Go on")
        }

        function test_iconButton_isASquareFrame(data) {
            Theme.layoutStyle = data.style
            const b = createTemporaryObject(iconButton, stage, { iconName: "xmark", frameSize: 24 })
            compare(b.width, 24)
            compare(b.height, 24)
            compare(b.cursorShape, Qt.PointingHandCursor)
            compare(b.iconColor.toString(), Theme.textSecondary.toString())
            clickSpy.target = b
            clickSpy.clear()
            mouseClick(b)
            compare(clickSpy.count, 1)
        }
    }
}
