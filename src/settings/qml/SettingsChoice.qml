import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// A column of radio options ({value, name}) for one enumerated setting.
ColumnLayout {
    id: choice

    property string title
    property var options: []
    property int current: -1
    signal chosen(int value)

    Layout.fillWidth: true
    spacing: 2

    PlainLabel { visible: choice.title.length > 0; text: choice.title; font.weight: Font.DemiBold }

    Repeater {
        model: choice.options
        delegate: RadioButton {
            id: radio
            required property var modelData
            objectName: "option_" + modelData.name
            // A text keeps the indicator at the leading edge.
            text: modelData.name
            checked: choice.current === modelData.value
            contentItem: PlainLabel {
                leftPadding: radio.indicator.width + radio.spacing
                text: radio.modelData.name
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: choice.chosen(modelData.value)
            FocusRing {}
        }
    }
}
