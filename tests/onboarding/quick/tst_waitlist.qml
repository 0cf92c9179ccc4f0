import QtQuick
import QtTest
import Velmo.Onboarding
import OnboardingTest

// The waitlist sheet against a waitlist service on loopback: 201 is success,
// 409 and 500 show the error, so does a service that never answers (with a
// short time-out); the typed address stays in the field.
Item {
    id: root
    width: 620
    height: 700

    Component {
        id: selectionComponent
        TemplateSelectionView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "Waitlist"
        when: windowShown

        function openSheet() {
            const chooser = Fixture.chooser(true, 3)
            const view = createTemporaryObject(selectionComponent, root, { chooser: chooser })
            chooser.tapCard("studio")
            tryVerify(() => findChild(view, "waitlistEmailField") !== null)
            return view
        }

        function type(view, text) {
            const field = findChild(view, "waitlistEmailField")
            mouseClick(field)
            field.forceActiveFocus()
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
            return field
        }

        function test_joinNeedsAnAtSign() {
            const view = openSheet()
            const join = findChild(view, "waitlistJoinButton")
            verify(!join.enabled)
            type(view, "ann.example.com")
            verify(!join.enabled)
            keyClick(Qt.Key_Home)
            keyClick("@")
            verify(join.enabled)
        }

        function test_replies_data() {
            return [
                { tag: "201", status: 201, silent: false, success: true },
                { tag: "409", status: 409, silent: false, success: false },
                { tag: "500", status: 500, silent: false, success: false },
                { tag: "no answer", status: 200, silent: true, success: false },
            ]
        }

        function test_replies(data) {
            Fixture.server.status = data.status
            Fixture.server.silent = data.silent
            const before = Fixture.server.requestCount
            const view = openSheet()
            const field = type(view, "Ann@Example.com")
            mouseClick(findChild(view, "waitlistJoinButton"))
            tryCompare(Fixture.server, "requestCount", before + 1)
            compare(JSON.parse(Fixture.server.lastBody).email, "ann@example.com")
            compare(JSON.parse(Fixture.server.lastBody).source, "desktop")
            if (data.success) {
                tryVerify(() => findChild(view, "waitlistSuccess").visible, 5000)
                verify(!findChild(view, "waitlistJoinButton").visible)
                verify(findChild(view, "waitlistDoneButton").visible)
                verify(!findChild(view, "waitlistError").visible)
                mouseClick(findChild(view, "waitlistDoneButton"))
                tryVerify(() => !findChild(view, "waitlistOverlay").visible)
            } else {
                tryVerify(() => findChild(view, "waitlistError").visible, 5000)
                compare(findChild(view, "waitlistError").text, "Something went wrong. Please try again.")
                compare(field.text, "Ann@Example.com")
                verify(field.enabled)
                verify(findChild(view, "waitlistJoinButton").enabled)
            }
        }
    }
}
