import QtQuick
import QtTest
import Velmo.Controls
import Velmo.Theme

// The test case itself is never visible, so the controls are made in a visible stage.
Item {
    id: stage
    width: 400
    height: 200

    TestCase {
        name: "ProcessingStatusView"
        when: windowShown

        Component {
            id: viewComponent
            ProcessingStatusView { width: 300 }
        }

        function cleanup() { Theme.layoutStyle = 0 }

        function styles() {
            const names = ["deepOcean", "liquidGlass", "matrix", "solidSnake", "roseGold", "neutralGlass"]
            return names.map((name, style) => ({ tag: name, style: style }))
        }

        function thinking() { return { idle: false, label: "Thinking", symbol: "brain", stepKey: "thinking", description: "" } }
        function responding() { return { idle: false, label: "Responding", symbol: "text.bubble", stepKey: "responding", description: "" } }
        function idle() { return { idle: true, label: "", symbol: "circle", stepKey: "idle", description: "" } }
        function tool(name, description) {
            return { idle: false, label: "Using " + name, symbol: "gear", stepKey: "executing:" + name + ":" + description, description: description }
        }

        function moveTo(view, step) {
            for (const key in step)
                view[key] = step[key]
        }

        function test_idleShowsOnlyTheSymbolInTheFramedRow_data() { return styles() }
        function test_idleShowsOnlyTheSymbolInTheFramedRow(data) {
            Theme.layoutStyle = data.style
            const view = createTemporaryObject(viewComponent, stage, idle())
            verify(!view.pulseCircle.visible)
            compare(view.dots, null)
            verify(!view.descriptionItem.visible)
            compare(view.labelItem.text, "")
            verify(!view.isAnimating)
            compare(view.color, Theme.surfaceBackground)
            compare(view.radius, 12)
            compare(view.border.width, 1)
            fuzzyCompare(view.border.color.a, Theme.subtleBorder.a * 0.5, 0.01)
        }

        function test_workingShowsLabelDotsAndPulse_data() { return styles() }
        function test_workingShowsLabelDotsAndPulse(data) {
            Theme.layoutStyle = data.style
            const view = createTemporaryObject(viewComponent, stage, thinking())
            // Shown with work to do, the pulse starts at once.
            verify(view.isAnimating)
            compare(view.pulseRestarts, 1)
            verify(view.pulseCircle.visible)
            verify(view.dots !== null)
            compare(view.dots.dotIndex, 0)
            compare(view.labelItem.text, "Thinking")
            compare(view.labelItem.font.pixelSize, 13)
            compare(view.labelItem.textFormat, Text.PlainText)
            compare(view.color, Theme.surfaceBackground)
        }

        function test_stepChangeRestartsThePulseFromRest_data() {
            return [
                { tag: "thinking to responding", from: thinking(), to: responding(), animating: true, restarts: 1 },
                { tag: "between two tools", from: tool("Read", ""), to: tool("Bash", ""), animating: true, restarts: 1 },
                { tag: "responding to idle", from: responding(), to: idle(), animating: false, restarts: 0 },
                { tag: "idle to thinking", from: idle(), to: thinking(), animating: true, restarts: 1 },
            ]
        }
        function test_stepChangeRestartsThePulseFromRest(data) {
            const view = createTemporaryObject(viewComponent, stage, data.from)
            const before = view.pulseRestarts
            if (view.isAnimating)
                tryVerify(() => view.pulseCircle.phase > 0.05, 1000)
            moveTo(view, data.to)
            tryCompare(view, "pulseRestarts", before + data.restarts)
            wait(0)
            compare(view.isAnimating, data.animating)
            // A new beat starts at rest, not where the old one was.
            verify(view.pulseCircle.phase < 0.05)
            compare(view.pulseCircle.visible, !data.to.idle)
            compare(view.dots !== null, !data.to.idle)
            if (!data.to.idle)
                compare(view.dots.dotIndex, 0)
        }

        function test_descriptionLine_data() {
            return [
                { tag: "tool with description", step: tool("Bash", "ls -la /tmp"), shown: true },
                { tag: "tool without description", step: tool("Bash", ""), shown: false },
                { tag: "thinking", step: thinking(), shown: false },
                { tag: "idle with a stale description", step: Object.assign(idle(), { description: "old" }), shown: false },
            ]
        }
        function test_descriptionLine(data) {
            const view = createTemporaryObject(viewComponent, stage, data.step)
            compare(view.descriptionItem.visible, data.shown)
            compare(view.descriptionItem.elide, Text.ElideMiddle)
            compare(view.descriptionItem.font.pixelSize, 11)
            compare(view.descriptionItem.textFormat, Text.PlainText)
        }

        function test_longDescriptionIsCutInTheMiddle() {
            const path = "/very/long/path/" + "x".repeat(200) + "/end.txt"
            const view = createTemporaryObject(viewComponent, stage, tool("Read", path))
            waitForRendering(view)
            verify(view.descriptionItem.truncated)
            verify(view.descriptionItem.width <= view.width)
        }
    }
}
