import QtQuick
import QtTest
import Velmo.Browser

// The banner as the user meets it: Import without a file shows the export
// steps; with one, the count shows and the banner ends the browser set-up.
Item {
    id: stage
    width: 520
    height: 300

    TestCase {
        name: "CookieImportBannerView"
        when: windowShown

        Component { id: bannerView; CookieImportBannerView { width: stage.width; panel: testPanel } }

        function init() {
            cookieImport.hasFile = false
            cookieImport.count = 0
            cookieImport.error = ""
        }

        function shown(view, name) {
            const item = findChild(view, name)
            verify(item, name)
            return item.visible
        }

        function test_instructionsThenImportThenSetupEnds() {
            const view = createTemporaryObject(bannerView, stage)
            verify(shown(view, "idleContent"))
            verify(!shown(view, "instructionsContent"))
            mouseClick(findChild(view, "importButton"))
            tryVerify(() => shown(view, "instructionsContent"))
            verify(!shown(view, "idleContent"))

            cookieImport.hasFile = true
            cookieImport.count = 7
            mouseClick(findChild(view, "tryAgainButton"))
            tryVerify(() => shown(view, "successContent"))
            compare(findChild(view, "successText").text, "7 cookies imported!")
            compare(findChild(view, "successText").textFormat, Text.PlainText)
            verify(!testPanel.browserSetup)
            tryCompare(testPanel, "browserSetup", true, 3000)
        }

        function test_errorShowsTheImportText() {
            cookieImport.hasFile = true
            cookieImport.error = "<b>Invalid cookie file format</b>"
            const view = createTemporaryObject(bannerView, stage)
            mouseClick(findChild(view, "importButton"))
            tryVerify(() => shown(view, "errorContent"))
            compare(findChild(view, "errorText").text, "<b>Invalid cookie file format</b>")
            compare(findChild(view, "errorText").textFormat, Text.PlainText)
            verify(findChild(view, "retryButton").visible)
        }
    }
}
