import QtQuick
import QtTest
import Velmo.Controls
import Velmo.Theme

// The test case itself is never visible, so the controls are made in a visible stage.
Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "GlassCard"
        when: windowShown

        Component {
            id: cardComponent
            GlassCard {
                width: 200
                height: 100
                property alias filler: filler
                Rectangle {
                    id: filler
                    anchors.fill: parent
                    implicitWidth: 50
                    implicitHeight: 20
                    color: "red"
                }
            }
        }

        function cleanup() { Theme.layoutStyle = 0 }

        function stylesBy(extra) {
            const names = ["deepOcean", "liquidGlass", "matrix", "solidSnake", "roseGold", "neutralGlass"]
            let rows = []
            for (let style = 0; style < names.length; ++style) {
                for (const value of extra) {
                    rows.push({ tag: names[style] + ", padding " + value, style: style, padding: value })
                }
            }
            return rows
        }

        function test_contentInsetByPadding_data() { return stylesBy([0, 16]) }
        function test_contentInsetByPadding(data) {
            Theme.layoutStyle = data.style
            const card = createTemporaryObject(cardComponent, stage, { padding: data.padding, cornerRadius: 12 })
            const topLeft = card.filler.mapToItem(card, 0, 0)
            // With no padding the content meets the card's rounded edge.
            compare(topLeft.x, data.padding)
            compare(topLeft.y, data.padding)
            compare(card.filler.width, card.width - 2 * data.padding)
            compare(card.filler.height, card.height - 2 * data.padding)
            compare(card.implicitWidth, 50 + 2 * data.padding)
            compare(card.implicitHeight, 20 + 2 * data.padding)
            compare(card.background.color, Theme.backgroundSecondary)
            compare(card.background.radius, 12)
            compare(card.background.width, card.width)
        }

        Component {
            id: glassComponent
            DarkGlass { width: 80; height: 40 }
        }

        function test_darkGlassIsTheFixedDarkFill() {
            const glass = createTemporaryObject(glassComponent, stage, { cornerRadius: 7 })
            compare(glass.color, Theme.backgroundSecondary)
            compare(glass.radius, 7)
        }
    }
}
