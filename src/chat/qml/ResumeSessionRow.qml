import QtQuick
import Velmo.Theme
import Velmo.Controls

// One past thread of the resume picker: its title over its agent's capsule and
// its age, and its message count at the end. The list draws the highlight.
PlainButton {
    id: row

    property string title
    property string agent
    property string age
    property string count

    text: title
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(lines.implicitHeight, countBadge.implicitHeight) + topPadding + bottomPadding

    contentItem: Item {
        Column {
            id: lines
            anchors.left: parent.left
            anchors.right: countBadge.visible ? countBadge.left : parent.right
            anchors.rightMargin: countBadge.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            PlainLabel {
                objectName: "threadTitle"
                width: parent.width
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.body.pixelSize
                font.weight: Font.Medium
            }

            Row {
                spacing: 6

                Badge {
                    objectName: "agentBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.agent.length > 0
                    text: row.agent
                    textColor: Theme.accent
                    fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                    font: Theme.caption2
                    horizontalPadding: 5
                    verticalPadding: 1
                }

                PlainLabel {
                    objectName: "threadAge"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.age
                    font: Theme.caption2
                    color: Theme.textTertiary
                }
            }
        }

        Badge {
            id: countBadge
            objectName: "countBadge"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.count.length > 0
            text: row.count
            font: Theme.caption2
            fill: Theme.backgroundSecondary
            textColor: Theme.textTertiary
            horizontalPadding: 6
            verticalPadding: 2
        }
    }

    background: null
}
