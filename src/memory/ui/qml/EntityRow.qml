import QtQuick
import Velmo.Theme
import Velmo.Controls

// One entity of the list: type dot and name (and a "deleted" badge), title,
// short id and labels.
MouseArea {
    id: row

    required property string key
    required property string typeName
    required property color typeColor
    required property string title
    required property string shortId
    required property string labelsText
    required property bool deleted
    property bool selected

    implicitHeight: lines.implicitHeight + 8 + 4
    cursorShape: Qt.PointingHandCursor

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: row.selected ? Theme.selectionBackground : "transparent"
    }

    Column {
        id: lines
        x: Theme.spacingMD
        y: 6
        width: parent.width - 2 * Theme.spacingMD
        spacing: 2
        opacity: row.deleted ? 0.55 : 1

        Row {
            spacing: 6
            Rectangle { width: 8; height: 8; radius: 4; color: row.typeColor; anchors.verticalCenter: parent.verticalCenter }
            PlainLabel { text: row.typeName; font.pixelSize: Theme.fontSizeCaption; font.weight: Font.DemiBold }
            Badge {
                objectName: "deletedBadge"
                visible: row.deleted
                text: qsTr("deleted")
                textColor: Theme.danger
                font.pixelSize: 9
                horizontalPadding: 4
                verticalPadding: 1
                fill: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.18)
            }
        }
        PlainLabel {
            width: parent.width
            text: row.title
            font.pixelSize: Theme.fontSizeCallout
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            spacing: 6
            PlainLabel { text: row.shortId; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
            PlainLabel {
                visible: row.labelsText.length > 0
                text: row.labelsText
                font.pixelSize: 10
                color: Theme.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
