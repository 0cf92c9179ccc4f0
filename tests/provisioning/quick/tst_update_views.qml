import QtQuick
import QtTest
import Velmo.Provisioning
import UpdateViewsTest

// TestCase itself is never shown: the views live on a visible stage.
Item {
    id: stage
    width: 600
    height: 500

    Component {
        id: bannerComponent
        UpdateAvailableBanner {}
    }

    Component {
        id: requiredComponent
        UpdateRequiredView {}
    }

    TestCase {
        name: "UpdateViews"
        when: windowShown

        function child(item, name) {
            return findChild(item, name)
        }

        function makeBanner(url, message) {
            Fixture.clearOpened()
            const banner = createTemporaryObject(bannerComponent, stage, { width: stage.width, model: Fixture.banner(url, message) })
            verify(banner)
            return banner
        }

        function test_bannerShowsTheMessageAndOpensHttpsOnly() {
            const banner = makeBanner("https://velmo.example/get", "Velmo 2 is here")
            compare(child(banner, "bannerMessage").text, "Velmo 2 is here")
            compare(child(banner, "bannerMessage").textFormat, Text.PlainText)
            const update = child(banner, "updateButton")
            verify(update.visible)
            mouseClick(update)
            compare(Fixture.opened, ["https://velmo.example/get"])
            verify(banner.visible)
        }

        function test_bannerWithoutHttpsAddressHasOnlyClose() {
            const banner = makeBanner("http://velmo.example/get", "")
            compare(child(banner, "bannerMessage").text, "A new version of VELMO is available.")
            verify(!child(banner, "updateButton").visible)
            verify(child(banner, "closeButton").visible)
        }

        function test_closeHidesTheBanner() {
            const banner = makeBanner("https://velmo.example/get", "")
            verify(banner.height > 0)
            mouseClick(child(banner, "closeButton"))
            verify(!banner.model.shown)
            tryCompare(banner, "visible", false)
            tryCompare(banner, "height", 0)
            compare(Fixture.opened, [])
        }

        function test_blockingScreenWithForceMessage() {
            Fixture.clearOpened()
            const screen = createTemporaryObject(requiredComponent, stage,
                { width: stage.width, height: stage.height, model: Fixture.required("ftp://x.example", "Please update.") })
            verify(child(screen, "forceMessage").visible)
            compare(child(screen, "forceMessage").text, "Please update.")
            compare(child(screen, "title").text, "Update Required")
            verify(child(screen, "versionLabel").text.startsWith("Velmo"))
            mouseClick(child(screen, "downloadButton"))
            compare(Fixture.opened, ["https://velmo.example/download"])
        }

        function test_blockingScreenWithoutForceMessage() {
            Fixture.clearOpened()
            const screen = createTemporaryObject(requiredComponent, stage,
                { width: stage.width, height: stage.height, model: Fixture.required("https://velmo.example/get", "") })
            verify(!child(screen, "forceMessage").visible)
            mouseClick(child(screen, "downloadButton"))
            compare(Fixture.opened, ["https://velmo.example/get"])
        }
    }
}
