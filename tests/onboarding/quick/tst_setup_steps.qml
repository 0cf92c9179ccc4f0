import QtQuick
import QtTest
import Velmo.Onboarding
import OnboardingTest

// The setup card at each step: the step's own buttons and no other step's,
// the clicks that move the flow on, and the keys as the user bound them.
Item {
    id: root
    width: 700
    height: 900

    Component {
        id: setupComponent
        SetupView {}
    }

    SignalSpy {
        id: completedSpy
        signalName: "completed"
    }

    TestCase {
        name: "SetupSteps"
        when: windowShown

        // Every button the steps show, by object name.
        readonly property var allButtons: [
            "providerCard_Anthropic", "providerCard_OpenAI", "providerCard_Gemini", "downloadAndSetUpButton",
            "cancelDownloadButton", "retryDownloadButton", "websiteButton", "goBackButton", "openLoginButton",
            "skipButton", "retrySetupButton", "layoutCard_Full Height", "themeRow_Deep Ocean", "continueButton",
            "handoffButton", "retryConfigurationButton"
        ]

        function show(model) {
            const view = createTemporaryObject(setupComponent, root, { model: model })
            verify(view)
            completedSpy.clear()
            completedSpy.target = view
            return view
        }

        function shown(view, name) {
            const item = findChild(view, name)
            return item !== null && item.visible
        }

        function click(view, name) {
            const item = findChild(view, name)
            verify(item, name)
            tryVerify(() => item.visible && item.width > 0, 2000, name)
            mouseClick(item)
        }

        // The texts of the key chips of one shortcut row.
        function chipsOf(view, rowName) {
            const row = findChild(view, rowName)
            verify(row, rowName)
            const keys = []
            const collect = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.key !== undefined)
                        keys.push(child.key)
                    else if (typeof child.modelData === "string")
                        keys.push(child.modelData)
                    else
                        collect(child)
                }
            }
            collect(row)
            return keys
        }

        function test_heldStepShowsItsButtons_data() {
            return [
                { tag: "idle", step: "idle", state: "idle", buttons: [] },
                { tag: "aiCheck", step: "aiCheck", state: "checkingClaude", buttons: [] },
                { tag: "provider", step: "provider", state: "selectingProvider",
                  buttons: ["providerCard_Anthropic", "providerCard_OpenAI", "providerCard_Gemini", "downloadAndSetUpButton"] },
                { tag: "download", step: "download", state: "downloading", buttons: ["cancelDownloadButton"] },
                { tag: "manualInstall", step: "manualInstall", state: "waitingForManualInstall", buttons: ["goBackButton"] },
                { tag: "auth", step: "auth", state: "authenticating", buttons: ["openLoginButton", "skipButton"] },
                { tag: "mcp", step: "mcp", state: "configuringMCP", buttons: [] },
                { tag: "layout", step: "layout", state: "layoutHotkeys",
                  buttons: ["layoutCard_Full Height", "themeRow_Deep Ocean", "continueButton"] },
                { tag: "handoff", step: "handoff", state: "handoff", buttons: ["handoffButton"] },
                { tag: "failed", step: "failed", state: "failed", buttons: ["retrySetupButton"] },
            ]
        }

        function test_heldStepShowsItsButtons(data) {
            const model = Fixture.setupHeldAt(data.step)
            compare(model.stateName, data.state)
            verify(model.hasReachedHoldState)
            const view = show(model)
            for (const name of allButtons) {
                const expected = data.buttons.indexOf(name) >= 0
                tryVerify(() => shown(view, name) === expected, 2000, name + (expected ? " shown" : " hidden"))
            }
        }

        function test_openLoginWaitsForTheToolPath() {
            // Held at sign-in without a tool check: there is no path to log in with.
            const view = show(Fixture.setupHeldAt("auth"))
            verify(!findChild(view, "openLoginButton").enabled)
        }

        function test_signInWithTheToolFoundStartsTheLogin() {
            const model = Fixture.setupFlow(true, false)
            compare(model.stateName, "authenticating")
            const view = show(model)
            const login = findChild(view, "openLoginButton")
            verify(login.enabled)
            click(view, "openLoginButton")
            tryCompare(Fixture, "logins", 1)
        }

        // The address the tool prints while its login waits becomes a link
        // when it is a web page the desktop may open; a click opens exactly it.
        function test_signInLink_data() {
            return [
                { tag: "https page", printed: "https://claude.ai/oauth/authorize?code=true&client_id=abc", shown: true },
                { tag: "plain http", printed: "http://claude.ai/oauth/authorize", shown: false },
                { tag: "local file", printed: "file:///etc/passwd", shown: false },
                { tag: "script", printed: "javascript:alert(1)", shown: false },
                { tag: "nothing printed", printed: "", shown: false },
            ]
        }

        function test_signInLink(data) {
            const model = Fixture.setupFlow(true, false)
            Fixture.setPrintedLoginUrl(data.printed)
            const view = show(model)
            click(view, "openLoginButton")
            tryCompare(Fixture, "logins", 1)
            if (!data.shown) {
                wait(100)
                verify(!shown(view, "loginUrlBox"))
                compare(model.loginUrl, "")
                compare(Fixture.openedUrls, [])
                return
            }
            tryVerify(() => shown(view, "loginUrlBox"))
            const link = findChild(view, "loginUrlLink")
            compare(link.text, data.printed)
            mouseClick(link)
            compare(Fixture.openedUrls, [data.printed])
        }

        function test_downloadCanBeCancelled() {
            const model = Fixture.setupFlow(false, false)
            compare(model.stateName, "selectingProvider")
            const view = show(model)
            click(view, "providerCard_OpenAI")
            compare(model.selectedProviderName, "OpenAI Codex")
            click(view, "providerCard_Gemini") // no tool to offer: the choice stays
            compare(model.selectedProviderName, "OpenAI Codex")

            click(view, "downloadAndSetUpButton")
            tryCompare(model, "stateName", "downloading")
            compare(findChild(view, "downloadTitle").text, "Downloading OpenAI Codex")
            click(view, "cancelDownloadButton")
            tryCompare(model, "stateName", "selectingProvider")
            compare(Fixture.downloadCancels, 1)
        }

        function test_failedDownloadOffersRetryAndTheWebsite() {
            const model = Fixture.setupFlow(false, true)
            const view = show(model)
            click(view, "downloadAndSetUpButton")
            tryCompare(model, "stateName", "downloadFailed")
            verify(shown(view, "retryDownloadButton"))
            click(view, "websiteButton")
            tryCompare(model, "stateName", "waitingForManualInstall")
            click(view, "goBackButton")
            tryCompare(model, "stateName", "selectingProvider")
        }

        // A failed MCP registration shows why and offers Retry, which runs it again.
        function test_failedRegistrationShowsTheReasonAndRetry() {
            const reason = "Node.js 18.19.0 is too old: the VELMO MCP server needs Node.js 20 or newer"
            const model = Fixture.setupWithFailingRegistration(reason)
            const view = show(model)
            tryCompare(model, "stateName", "configurationComplete")
            tryVerify(() => shown(view, "retryConfigurationButton"), 2000, "Retry shown")
            compare(findChild(view, "registrationError").message, reason)
            Fixture.fixRegistration()
            click(view, "retryConfigurationButton")
            tryCompare(model, "stateName", "layoutHotkeys")
            verify(!shown(view, "retryConfigurationButton"))
        }

        function test_skippingSignInLeadsThroughLayoutToTheHandoff() {
            const model = Fixture.setupFlow(true, false)
            const view = show(model)
            click(view, "skipButton")
            tryCompare(model, "stateName", "layoutHotkeys")
            click(view, "layoutCard_Compact")
            compare(findChild(view, "layoutCard_Compact").selected, true)
            click(view, "continueButton")
            tryCompare(model, "stateName", "handoff")
            compare(Fixture.storedPanelLayout, model.selectedPanelLayout)
            compare(completedSpy.count, 0)
            click(view, "handoffButton")
            compare(completedSpy.count, 1)
        }

        // Return presses the step's main button, whichever step the flow is at,
        // when the keyboard has not reached another one.
        function test_returnStartsTheDownload() {
            const model = Fixture.setupFlow(false, false)
            const view = show(model)
            view.forceActiveFocus()
            compare(model.stateName, "selectingProvider")
            keyClick(Qt.Key_Return)
            tryCompare(model, "stateName", "downloading")
            keyClick(Qt.Key_Return) // Cancel is no main button: the download goes on
            compare(model.stateName, "downloading")
            compare(Fixture.downloadCancels, 0)
        }

        function test_returnGoesFromSignInToTheEnd() {
            const signIn = Fixture.setupFlow(true, false)
            const signInView = show(signIn)
            signInView.forceActiveFocus()
            compare(signIn.stateName, "authenticating")
            keyClick(Qt.Key_Enter)
            tryCompare(Fixture, "logins", 1)
            click(signInView, "skipButton")
            tryCompare(signIn, "stateName", "layoutHotkeys")
            tryVerify(() => shown(signInView, "continueButton"))
            signInView.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(signIn, "stateName", "handoff")
            tryVerify(() => shown(signInView, "handoffButton"))
            keyClick(Qt.Key_Return)
            compare(completedSpy.count, 1)
        }

        // Tab shows where the focus is; Return then presses that button, not the
        // main one; a click focuses without a ring.
        function test_tabShowsTheFocusAndReturnPressesIt() {
            const model = Fixture.setupFlow(true, false)
            const view = show(model)
            view.forceActiveFocus()
            const skip = findChild(view, "skipButton")
            const ring = findChild(skip, "focusRing")
            verify(ring)
            verify(!ring.visible)
            for (let i = 0; i < 8 && !skip.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(skip.activeFocus, "Tab reaches Skip")
            verify(ring.visible)
            keyClick(Qt.Key_Return)
            tryCompare(model, "stateName", "layoutHotkeys")
            compare(Fixture.logins, 0)

            const cont = findChild(view, "continueButton")
            tryVerify(() => cont.visible)
            mouseClick(cont)
            tryCompare(model, "stateName", "handoff")
            const handoff = findChild(view, "handoffButton")
            tryVerify(() => handoff !== null && handoff.visible)
            mousePress(handoff)
            verify(!findChild(handoff, "focusRing").visible)
            mouseRelease(handoff)
        }

        // The provider cards are reached by Tab and the arrows, drawn as
        // focused; Space chooses one and Return sets it up.
        function test_providerCardsTakeTheKeyboard() {
            const model = Fixture.setupFlow(false, false)
            const view = show(model)
            view.forceActiveFocus()
            const anthropic = findChild(view, "providerCard_Anthropic")
            for (let i = 0; i < 6 && !anthropic.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(anthropic.activeFocus, "Tab reaches the Anthropic card")
            verify(findChild(anthropic, "focusRing").visible)
            keyClick(Qt.Key_Right)
            const openai = findChild(view, "providerCard_OpenAI")
            verify(openai.activeFocus, "Right goes on to the OpenAI card")
            verify(!findChild(anthropic, "focusRing").visible)
            keyClick(Qt.Key_Space)
            compare(model.selectedProviderName, "OpenAI Codex")
            keyClick(Qt.Key_Left)
            verify(anthropic.activeFocus, "Left goes back")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(model, "stateName", "downloading")
            compare(findChild(view, "downloadTitle").text, "Downloading OpenAI Codex")
        }

        function test_shortcutListShowsTheBoundKeys() {
            const view = show(Fixture.setupHeldAt("layout"))
            tryVerify(() => findChild(view, "shortcut_Show / hide Velmo") !== null)
            compare(chipsOf(view, "shortcut_Show / hide Velmo"), ["Ctrl", "Shift", "V"])
            compare(chipsOf(view, "shortcut_Focus chat input"), ["Super", "J"])
            compare(chipsOf(view, "shortcut_Cycle layout theme"), ["Ctrl", "Alt", "Shift", "L"])
            compare(chipsOf(view, "shortcut_Cycle mode (Plan \u2192 Loop)"), ["Shift", "Tab"])
        }

        function test_handoffShowsTheBoundKeys() {
            const view = show(Fixture.setupHeldAt("handoff"))
            tryVerify(() => findChild(view, "toggleKeyCaps") !== null)
            compare(chipsOf(view, "toggleKeyCaps"), ["Ctrl", "Shift", "V"])
            compare(chipsOf(view, "handoffShortcut_Push to talk (hold)"), ["Alt", "+"])
        }
    }
}
