import QtQuick
import QtTest
import Velmo.Controls
import Velmo.Theme

// The test case itself is never visible, so the controls are made in a visible stage.
Item {
    id: stage
    width: 200
    height: 200

    TestCase {
        name: "RemoteAvatar"
        when: windowShown

        Component {
            id: avatarComponent
            RemoteAvatar { size: 40; fallbackLetter: "A"; backgroundColor: "#336699" }
        }

        function cleanup() { Theme.layoutStyle = 0 }

        function styles() {
            const names = ["deepOcean", "liquidGlass", "matrix", "solidSnake", "roseGold", "neutralGlass"]
            return names.map((name, style) => ({ tag: name, style: style }))
        }

        function letterOf(avatar) { return findChild(avatar, "letter") }

        function verifyFallback(avatar) {
            const fallback = findChild(avatar, "fallback")
            verify(!avatar.showsPicture)
            verify(fallback.visible)
            verify(!findChild(avatar, "spinner").visible)
            compare(fallback.color, "#336699")
            compare(fallback.radius, 20)
            compare(letterOf(avatar).text, "A")
            compare(letterOf(avatar).color.toString(), Theme.textSecondary.toString()) // Text keeps 8 bits per channel
            compare(letterOf(avatar).font.pixelSize, Math.round(40 * 0.44))
            compare(letterOf(avatar).font.weight, Font.DemiBold)
        }

        function test_fileAddressShowsTheLetter_data() { return styles() }
        function test_fileAddressShowsTheLetter(data) {
            Theme.layoutStyle = data.style
            const avatar = createTemporaryObject(avatarComponent, stage, { url: "file:///etc/passwd" })
            compare(avatar.source, "")
            verify(!avatar.loading)
            verifyFallback(avatar)
        }

        function test_refusedAddressesLoadNothing_data() {
            return [
                { tag: "none", url: "" },
                { tag: "data", url: "data:image/png;base64,iVBORw0KGgo=" },
                { tag: "remote http", url: "http://example.com/a.png" },
                { tag: "qrc", url: "qrc:/qt/qml/Velmo/Controls/Surface.qml" },
                { tag: "malformed", url: "https://exa mple.com/a.png" },
                { tag: "no scheme", url: "example.com/a.png" },
            ]
        }
        function test_refusedAddressesLoadNothing(data) {
            const avatar = createTemporaryObject(avatarComponent, stage, { url: data.url })
            compare(avatar.source, "")
            verify(!avatar.loading)
            verifyFallback(avatar)
        }

        function test_unreachablePictureFallsBackToTheLetter() {
            // Port 1 on loopback: nothing listens there, so the load fails.
            const avatar = createTemporaryObject(avatarComponent, stage, { url: "http://127.0.0.1:1/a.png" })
            verify(avatar.source.startsWith("image://remote/"))
            tryCompare(avatar, "loading", false, 10000)
            verifyFallback(avatar)
        }
    }
}
