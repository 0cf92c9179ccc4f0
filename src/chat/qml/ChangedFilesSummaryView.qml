import QtQuick
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// "N files changed" under a finished turn; opens into the list of its files.
Rectangle {
    id: box

    property var files: []
    property string title
    property bool isExpanded: false
    readonly property alias header: header
    readonly property alias fileList: fileList

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    radius: 8
    color: Theme.cardBackground
    border.color: Theme.cardBorder
    border.width: 0.5
    clip: true

    Behavior on implicitHeight { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    Column {
        id: column
        width: parent.width

        PlainButton {
            id: header
            width: parent.width
            leftPadding: 8
            rightPadding: 8
            topPadding: 6
            bottomPadding: 6
            onClicked: box.isExpanded = !box.isExpanded

            contentItem: Row {
                spacing: 8
                Item {
                    width: 12
                    height: 12
                    anchors.verticalCenter: parent.verticalCenter
                    Icon {
                        anchors.centerIn: parent
                        name: box.isExpanded ? "chevron.down" : "chevron.right"
                        color: Theme.textTertiary
                        size: 9
                    }
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "doc.on.doc"
                    color: Theme.textSecondary
                    size: 11
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: box.title
                    font: Theme.caption
                    color: Theme.textSecondary
                }
            }
        }

        Rectangle {
            visible: box.isExpanded
            width: parent.width
            height: 1
            color: Theme.border
        }

        TouchedFilesView {
            id: fileList
            visible: box.isExpanded
            width: parent.width
            files: box.isExpanded ? box.files : []
            onFileTapped: path => ChatMessageActions.openFile(path)
        }
    }
}
