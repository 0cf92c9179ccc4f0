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
        name: "Motion"
        when: windowShown

        Component { id: pulsingDot; PulsingDot { size: 10; color: "red"; duration: 0.05 } }
        Component { id: streamingCursor; StreamingCursor {} }
        Component { id: spinner; Spinner {} }

        function init_data() { return LayoutStyles.rows() }
        function cleanupTestCase() { Theme.layoutStyle = 0 }

        function test_pulsingDot_pulsesWhileRunningAndRestartsDim(data) {
            Theme.layoutStyle = data.style
            const dot = createTemporaryObject(pulsingDot, stage)
            compare(dot.width, 10)
            verify(dot.pulsing)
            const phase = dot.children[0]
            tryVerify(() => phase.opacity > 0.9, 2000, "the dot brightens")
            // Leaving the screen stops the pulse and leaves it dim, so it comes back from the dim phase.
            dot.visible = false
            verify(!dot.pulsing)
            compare(phase.opacity, 0.3)
            dot.visible = true
            verify(dot.pulsing)
            verify(phase.opacity < 0.5)
            dot.running = false
            verify(!dot.pulsing)
        }

        function test_streamingCursor_blinksWhileShown(data) {
            Theme.layoutStyle = data.style
            const cursor = createTemporaryObject(streamingCursor, stage)
            compare(cursor.width, 2)
            compare(cursor.height, 16)
            compare(cursor.color.toString(), Theme.textPrimary.toString())
            verify(cursor.blinking)
            tryVerify(() => cursor.opacity < 0.4, 2000, "the cursor fades")
            cursor.visible = false
            verify(!cursor.blinking)
            compare(cursor.opacity, 0.8)
        }

        function test_spinner_turnsWhileRunning(data) {
            Theme.layoutStyle = data.style
            const s = createTemporaryObject(spinner, stage)
            compare(s.width, Theme.iconMedium)
            verify(s.spinning)
            s.running = false
            verify(!s.spinning)
        }
    }
}
