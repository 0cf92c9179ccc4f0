import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Content

// The overall score as a gauge beside the five dimension bars.
Rectangle {
    id: card

    property var score: ({})

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.elevatedBackground

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 16

        CardHeader { iconName: "chart.bar.fill"; title: "Score" }

        RowLayout {
            Layout.fillWidth: true
            spacing: 32
            RadialGaugeView {
                objectName: "gauge"
                Layout.preferredWidth: 140
                Layout.preferredHeight: 140
                Layout.alignment: Qt.AlignTop
                score: card.score.overall ?? 0
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
                Repeater {
                    model: card.score.bars ?? []
                    delegate: DimensionBarView {
                        required property var modelData
                        Layout.fillWidth: true
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
        }
    }
}
