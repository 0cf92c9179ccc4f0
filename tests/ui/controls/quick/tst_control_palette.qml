import QtQuick
import QtQuick.Controls
import QtTest
import Velmo.Theme
import "LayoutStyles.js" as LayoutStyles

// Qt's own controls draw with the theme's colours in every style: dark fills
// under light text, never Qt's light default.
Item {
    id: stage
    width: 400
    height: 500

    TestCase {
        name: "ControlPalette"
        when: windowShown

        Component { id: comboBox; ComboBox { model: ["One", "Two"] } }
        Component { id: button; Button { text: "Choose…" } }
        Component { id: textField; TextField { placeholderText: "Title" } }
        Component { id: menu; Menu { MenuItem { text: "Run Now" } } }
        Component { id: toolTip; ToolTip { text: "Agents" } }

        function init_data() { return LayoutStyles.rows() }
        function cleanupTestCase() { Theme.layoutStyle = 0 }

        // Relative luminance and contrast ratio as accessibility guidelines define them.
        function luminance(c) {
            const linear = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b)
        }
        function contrast(a, b) {
            const la = luminance(a)
            const lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }
        function verifyThemed(fill, text, what) {
            verify(luminance(fill) < 0.1, what + ": a dark fill, not " + fill)
            verify(contrast(text, fill) >= 4.5, what + ": readable text " + text + " on " + fill)
        }
        // Switches the style so that the colours are those of data.style whatever ran before.
        function useStyle(style) {
            Theme.layoutStyle = (style + 1) % 6
            Theme.layoutStyle = style
        }

        function test_comboBoxAndItsList(data) {
            useStyle(data.style)
            const c = createTemporaryObject(comboBox, stage)
            verifyThemed(c.palette.button, c.palette.buttonText, "combo box")
            c.popup.open()
            tryCompare(c.popup, "opened", true)
            verifyThemed(c.popup.background.color, c.palette.text, "combo list")
            c.popup.close()
        }

        function test_button(data) {
            useStyle(data.style)
            const b = createTemporaryObject(button, stage)
            verifyThemed(b.palette.button, b.contentItem.color, "button")
        }

        function test_textField(data) {
            useStyle(data.style)
            const t = createTemporaryObject(textField, stage)
            verifyThemed(t.background.color, t.color, "text field")
            verify(contrast(t.placeholderTextColor, t.background.color) >= 3, "placeholder")
        }

        function test_menu(data) {
            useStyle(data.style)
            const m = createTemporaryObject(menu, stage)
            m.open()
            tryCompare(m, "opened", true)
            verifyThemed(m.background.color, m.itemAt(0).contentItem.color, "menu")
            m.close()
        }

        function test_toolTip(data) {
            useStyle(data.style)
            const t = createTemporaryObject(toolTip, stage)
            t.open()
            tryCompare(t, "opened", true)
            verifyThemed(t.background.color, t.contentItem.color, "tool tip")
            t.close()
        }
    }
}
