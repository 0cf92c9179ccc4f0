import QtQuick
import QtTest
import Velmo.Controls
import Velmo.Theme

// The test case itself is never visible, so the controls are made in a visible stage.
Item {
    id: stage
    width: 200
    height: 100

    TestCase {
        name: "AnimatedDots"
        when: windowShown

        Component {
            id: dotsComponent
            AnimatedDots {}
        }

        Component {
            id: loaderComponent
            Loader { sourceComponent: dotsComponent }
        }

        function cleanup() { Theme.layoutStyle = 0 }

        function styles() {
            const names = ["deepOcean", "liquidGlass", "matrix", "solidSnake", "roseGold", "neutralGlass"]
            return names.map((name, style) => ({ tag: name, style: style }))
        }

        function brightDots(dots) {
            let bright = []
            for (let i = 0; i < 3; ++i) {
                if (dots.children[i].opacity === 1.0)
                    bright.push(i)
            }
            return bright
        }

        function test_dotsLightUpInOrder_data() { return styles() }
        function test_dotsLightUpInOrder(data) {
            Theme.layoutStyle = data.style
            const dots = createTemporaryObject(dotsComponent, stage)
            compare(dots.spacing, 2)
            compare(dots.children[0].width, 4)
            compare(dots.children[0].color, Theme.textSecondary)
            compare(dots.children[1].opacity, 0.3)
            compare(dots.timer.interval, 400)
            compare(brightDots(dots), [0])
            for (const next of [1, 2, 0]) {
                tryCompare(dots, "dotIndex", next, 1000)
                compare(brightDots(dots), [next])
            }
        }

        function test_hiddenDotsStop() {
            const dots = createTemporaryObject(dotsComponent, stage)
            verify(dots.timer.running)
            dots.visible = false
            verify(!dots.timer.running)
            dots.visible = true
            verify(dots.timer.running)
        }

        function test_noTimerLeftAfterRemoval() {
            const loader = createTemporaryObject(loaderComponent, stage)
            let timer = loader.item.timer
            verify(timer.running)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"triggered\" }", stage)
            spy.target = timer
            loader.active = false
            wait(0)
            verify(loader.item === null)
            // Gone with its dots, the timer can never trigger again.
            tryVerify(() => timer.interval === undefined, 5000, "the dots' timer outlived its dots and goes on ticking")
            compare(spy.count, 0)
        }
    }
}
