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
        name: "PlainText"

        Component { id: plainLabel; PlainLabel {} }
        Component { id: selectableText; SelectableText {} }

        function init_data() { return LayoutStyles.rows() }
        function cleanupTestCase() { Theme.layoutStyle = 0 }

        function test_label_showsMarkupLiterally(data) {
            Theme.layoutStyle = data.style
            const label = createTemporaryObject(plainLabel, stage, { text: "<b>bold</b> &amp;" })
            compare(label.textFormat, Text.PlainText)
            compare(label.text, "<b>bold</b> &amp;")
            compare(label.color.toString(), Theme.textPrimary.toString()) // Text keeps 8 bits per channel
            compare(label.font.pixelSize, Theme.fontSizeBody)
            // The markup's characters are measured, not rendered away.
            verify(label.implicitWidth > createTemporaryObject(plainLabel, stage, { text: "bold &" }).implicitWidth)
        }

        function test_label_elidesWhenAsked(data) {
            Theme.layoutStyle = data.style
            const label = createTemporaryObject(plainLabel, stage, { text: "a rather long file name.txt", width: 40, elide: Text.ElideMiddle })
            verify(label.truncated)
        }

        function test_selectableText_isReadOnlyPlainAndCopyable(data) {
            Theme.layoutStyle = data.style
            const text = createTemporaryObject(selectableText, stage, { text: "<b>x</b><img src='https://example.com/a.png'>" })
            compare(text.textFormat, TextEdit.PlainText)
            verify(text.readOnly)
            verify(text.selectByMouse)
            compare(text.getText(0, text.length), "<b>x</b><img src='https://example.com/a.png'>")
            text.selectAll()
            compare(text.selectedText, text.text)
            compare(text.color.toString(), Theme.textPrimary.toString())
        }
    }
}
