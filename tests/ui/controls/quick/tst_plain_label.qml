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
        compare(label.color.toString(), Theme.textPrimary.toString()) // Text keeps 8 bits per channel
    }
}
