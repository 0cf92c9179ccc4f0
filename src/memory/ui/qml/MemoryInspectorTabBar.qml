import QtQuick
import Velmo.Theme
import Velmo.Controls

// The four tabs, in order; the selected one on a card.
Row {
    id: bar

    property int selected: 0
    signal tabClicked(int tab)

    readonly property var symbols: ["circle.grid.cross", "arrow.left.arrow.right", "list.bullet.rectangle",
                                    "doc.text.magnifyingglass"]

    spacing: Theme.spacingXS

    Repeater {
        model: 4
        PlainButton {
            required property int index
            objectName: "tab" + index
            text: ["Entities", "Relations", "Transactions", "Ontology"][index]
            iconName: bar.symbols[index]
            iconSize: 14
            textColor: bar.selected === index ? Theme.textPrimary : Theme.textSecondary
            font.pixelSize: Theme.fontSizeCaption
            font.weight: bar.selected === index ? Font.DemiBold : Font.Normal
            leftPadding: 10
            rightPadding: 10
            topPadding: 5
            bottomPadding: 5
            radius: 8
            fill: bar.selected === index ? Theme.cardBackground : "transparent"
            onClicked: bar.tabClicked(index)
        }
    }
}
