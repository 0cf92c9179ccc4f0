import QtQuick
import QtTest
import Velmo.Shell

// TestCase itself is never shown: the panel frame lives on a visible stage.
Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: wrapperComponent
        PanelContentWrapper {
            anchors.fill: parent
            // A view of the panel that takes its own drags (a list, a text).
            MouseArea { x: 0; y: 0; width: 100; height: 100 }
        }
    }

    TestCase {
        name: "PanelContentWrapper"
        when: windowShown

        SignalSpy { id: moves; signalName: "moveRequested" }

        function makeWrapper(movable) {
            const wrapper = createTemporaryObject(wrapperComponent, stage, { movable: movable })
            verify(wrapper)
            moves.clear()
            moves.target = wrapper
            return wrapper
        }

        // A click, even one whose pointer shakes within the drag distance, is
        // no move; a press dragged past it starts one move; a panel that is not
        // movable never moves, nor does a drag a view of the panel takes.
        function test_aMoveStartsOnlyOnADrag_data() {
            const beyond = Qt.styleHints.startDragDistance + 10
            const within = Math.max(1, Qt.styleHints.startDragDistance - 2)
            return [
                { tag: "a click", movable: true, path: [], moves: 0 },
                { tag: "a shaky click", movable: true, path: [within, 0, 0, within], moves: 0 },
                { tag: "a drag sideways", movable: true, path: [beyond / 2, 0, beyond, 0, beyond + 20, 0], moves: 1 },
                { tag: "a drag down", movable: true, path: [0, beyond, 0, beyond + 30], moves: 1 },
                { tag: "a drag on a fixed panel", movable: false, path: [beyond, 0, beyond + 20, 0], moves: 0 },
                { tag: "a drag in a view", movable: true, x: 50, y: 50, path: [beyond, 0, beyond + 20, 0], moves: 0 },
            ]
        }
        function test_aMoveStartsOnlyOnADrag(data) {
            const wrapper = makeWrapper(data.movable)
            const x = data.x === undefined ? 200 : data.x, y = data.y === undefined ? 150 : data.y
            mousePress(wrapper, x, y, Qt.LeftButton)
            compare(moves.count, 0, "a press alone moves nothing")
            for (let i = 0; i < data.path.length; i += 2)
                mouseMove(wrapper, x + data.path[i], y + data.path[i + 1], -1, Qt.LeftButton)
            mouseRelease(wrapper, x + (data.path.length ? data.path[data.path.length - 2] : 0),
                         y + (data.path.length ? data.path[data.path.length - 1] : 0), Qt.LeftButton)
            compare(moves.count, data.moves)
        }
    }
}
