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
        name: "Surfaces"
        when: windowShown

        Component { id: capsule; Capsule { width: 80; height: 20 } }
        Component { id: badge; Badge {} }
        Component { id: chip; Chip {} }
        Component { id: divider; Divider {} }
        Component { id: surface; Surface {} }
        SignalSpy { id: removeSpy; signalName: "removeRequested" }

        function init_data() { return LayoutStyles.rows() }
        function cleanupTestCase() { Theme.layoutStyle = 0 }

        function drawn(fill) { return Compositing.surfaceColor(fill, Theme.panelBackground).toString() }

        // Tests run offscreen, where no compositing manager draws: a translucent
        // fill is drawn opaque, as it would look over the panel background.
        function test_surface_isOpaqueWithoutCompositor(data) {
            Theme.layoutStyle = data.style
            verify(!Compositing.isAvailable)
            const s = createTemporaryObject(surface, stage, { fill: Qt.rgba(1, 1, 1, 0.1) })
            compare(s.color.a, 1)
            verify(!Qt.colorEqual(s.color, Theme.panelBackground))
            const solid = createTemporaryObject(surface, stage, { fill: "#336699" })
            compare(solid.color.toString(), "#336699")
        }

        function test_capsuleAndBadge_areFullyRounded(data) {
            Theme.layoutStyle = data.style
            const c = createTemporaryObject(capsule, stage)
            compare(c.radius, 10)
            const b = createTemporaryObject(badge, stage, { text: "<i>routine</i>" })
            compare(b.radius, b.height / 2)
            compare(b.children[0].textFormat, Text.PlainText)
            compare(b.children[0].text, "<i>routine</i>")
            compare(b.implicitWidth, b.children[0].implicitWidth + 2 * b.horizontalPadding)
            compare(b.color.toString(), drawn(Theme.backgroundSecondary))
        }

        function test_chip_removeAsksOwner(data) {
            Theme.layoutStyle = data.style
            const c = createTemporaryObject(chip, stage, { text: "<b>notes.md</b>", iconName: "doc" })
            removeSpy.target = c
            removeSpy.clear()
            compare(c.height, 32)
            compare(c.radius, 16)
            compare(c.border.color.toString(), Theme.border.toString())
            mouseClick(c.removeButton)
            compare(removeSpy.count, 1)
        }

        function test_divider_isOnePixelInBorderColour(data) {
            Theme.layoutStyle = data.style
            const h = createTemporaryObject(divider, stage, { width: 50 })
            compare(h.height, 1)
            const v = createTemporaryObject(divider, stage, { orientation: Qt.Vertical, height: 50 })
            compare(v.width, 1)
            compare(v.color.toString(), Theme.border.toString())
        }
    }
}
