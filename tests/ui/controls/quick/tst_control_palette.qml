import QtQuick
import QtQuick.Controls
import QtTest
import Velmo.Theme
import "LayoutStyles.js" as LayoutStyles

// Qt's own controls draw with the theme's colours in every style: dark fills
// under light text, never Qt's light default, also in the menus and dialogs a
// view makes before its window is shown.
Item {
    id: stage
    width: 400
    height: 500

    // Made with the stage, before its window is shown, as a view makes its
    // right-click menu and its confirmation dialog.
    Menu {
        id: viewMenu
        MenuItem { text: "Cut" }
        MenuItem { text: "Paste" }
    }
    Dialog {
        id: viewDialog
        anchors.centerIn: parent
        width: 320
        modal: true
        title: "Move \u201cbox\u201d to Trash?"
        contentItem: Label {
            text: "This folder contains 2 item(s). You can recover it from the Trash."
            wrapMode: Text.Wrap
        }
        standardButtons: Dialog.Cancel
    }

    // A control with an attached tool tip: every one shares the engine's tool tip.
    Item {
        id: tipOwner
        width: 40
        height: 20
        ToolTip.text: "Agents"
    }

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

        // The roles a popup's drawing reads are the style's, not those of the
        // style before nor Qt's default.
        function verifyStylePalette(popup, what) {
            const style = stage.Window.window.palette
            for (const role of ["window", "windowText", "base", "text", "button", "buttonText"])
                verify(Qt.colorEqual(popup.palette[role], style[role]),
                       what + ": " + role + " " + popup.palette[role] + " is the style's " + style[role])
        }

        function test_menuMadeWithItsView(data) {
            useStyle(data.style)
            viewMenu.open()
            tryCompare(viewMenu, "opened", true)
            verifyStylePalette(viewMenu, "menu")
            verifyThemed(viewMenu.background.color, viewMenu.itemAt(0).contentItem.color, "menu")
            viewMenu.close()
            tryCompare(viewMenu, "visible", false)
        }

        function test_dialogMadeWithItsView(data) {
            useStyle(data.style)
            viewDialog.open()
            tryCompare(viewDialog, "opened", true)
            verifyStylePalette(viewDialog, "dialog")
            verifyThemed(viewDialog.background.color, viewDialog.contentItem.color, "dialog message")
            verifyThemed(viewDialog.header.background.color, viewDialog.header.color, "dialog title")
            viewDialog.close()
            tryCompare(viewDialog, "visible", false)
        }

        // The engine's one tool tip is outside the window while closed: shown
        // under one style, then under another, it takes the new one's colours.
        function test_attachedToolTipAfterAStyleChange(data) {
            const tip = tipOwner.ToolTip.toolTip
            for (const style of [(data.style + 1) % 6, data.style]) {
                useStyle(style)
                tipOwner.ToolTip.visible = true
                tryCompare(tip, "opened", true)
                verifyStylePalette(tip, "attached tool tip under style " + style)
                tipOwner.ToolTip.visible = false
                tryCompare(tip, "visible", false)
            }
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
