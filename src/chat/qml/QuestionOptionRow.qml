import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One answer row of a question card: the round or square indicator, the label
// and its description; the whole row takes the click.
Rectangle {
    id: row

    property string optionLabel
    property string optionDescription
    property bool selected
    property bool focusedRow
    property bool multiSelect

    signal clicked()

    implicitHeight: texts.implicitHeight + 16
    radius: 8
    color: selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
                    : focusedRow ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.05)
    border.width: focusedRow ? 2 : 1
    border.color: focusedRow || selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.3)

    Rectangle {
        id: indicator
        x: 8
        y: 8
        width: 18
        height: 18
        radius: row.multiSelect ? 4 : 9
        color: "transparent"
        border.width: 1.5
        border.color: row.selected ? Theme.accent : Theme.textSecondary
        Rectangle {
            visible: row.selected && !row.multiSelect
            anchors.centerIn: parent
            width: 10; height: 10; radius: 5
            color: Theme.accent
        }
        Icon {
            visible: row.selected && row.multiSelect
            anchors.centerIn: parent
            name: "checkmark"
            size: 10
            color: Theme.accent
        }
    }

    ColumnLayout {
        id: texts
        anchors.left: indicator.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        spacing: 2
        PlainLabel {
            text: row.optionLabel
            font.pixelSize: Theme.fontSizeCallout
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        PlainLabel {
            visible: row.optionDescription.length > 0
            text: row.optionDescription
            font: Theme.caption
            color: Theme.textSecondary
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
