import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// One row per touched file: icon, name, folder and the action tag; a click
// hands the file's path to `fileTapped`.
Column {
    id: list

    property var files: []
    signal fileTapped(string path)

    Repeater {
        model: list.files.length

        Column {
            id: entry
            required property int index
            readonly property var file: list.files[index] || ({})
            readonly property color actionColor: ChatMessageActions.actionColor(file.action || "", Theme.layoutStyle)
            width: list.width

            PlainButton {
                width: parent.width
                leftPadding: 8
                rightPadding: 8
                topPadding: 6
                bottomPadding: 6
                onClicked: list.fileTapped(entry.file.path)

                contentItem: Row {
                    spacing: 8

                    Item {
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Icon {
                            anchors.centerIn: parent
                            name: entry.file.icon || "doc"
                            color: Theme.textSecondary
                            size: 12
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 16 - tag.width - chevron.width - 3 * 8
                        spacing: 1
                        PlainLabel {
                            width: parent.width
                            text: entry.file.name || ""
                            font: Theme.fontCaptionEmphasized
                            elide: Text.ElideMiddle
                        }
                        PlainLabel {
                            width: parent.width
                            text: entry.file.directory || ""
                            font.pixelSize: 10
                            color: Theme.textTertiary
                            elide: Text.ElideMiddle
                        }
                    }
                    Rectangle {
                        id: tag
                        anchors.verticalCenter: parent.verticalCenter
                        width: tagText.implicitWidth + 12
                        height: tagText.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(entry.actionColor.r, entry.actionColor.g, entry.actionColor.b, 0.12 * entry.actionColor.a)
                        PlainLabel {
                            id: tagText
                            anchors.centerIn: parent
                            text: entry.file.action || ""
                            font.pixelSize: 10
                            color: entry.actionColor
                        }
                    }
                    Icon {
                        id: chevron
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        color: Theme.textTertiary
                        size: 9
                    }
                }
            }
            Divider {
                // Every entry but those that share the last entry's id.
                visible: entry.file.id !== (list.files[list.files.length - 1] || ({})).id
                x: 32
                width: parent.width - 32
            }
        }
    }
}
