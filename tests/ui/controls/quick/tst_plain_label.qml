import QtQuick
import QtTest
import Velmo.Controls
import Velmo.Theme

TestCase {
    name: "PlainLabel"

    PlainLabel { id: label; text: "<b>bold</b>" }

    function test_showsMarkupLiterally() {
        compare(label.textFormat, Text.PlainText)
        compare(label.text, "<b>bold</b>")
        verify(Qt.colorEqual(label.color, Theme.textPrimary))
    }
}
