import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One recent thread: its title, agent and age, and whether it waits for
// answers or is working. Pressing it selects the thread.
PlainButton {
    id: row

    required property string threadId
    required property string title
    required property string agentName
    required property string ageText
    required property bool isSelected
    required property bool hasQuestions
    required property string questionToolTip
    required property bool isWorking

    signal selected(string threadId)

    // Up and Down reach it among the sidebar's rows.
    readonly property bool isRow: true

    implicitHeight: content.implicitHeight + 12
    onClicked: row.selected(row.threadId)

    background: Rectangle {
        radius: 8
        color: row.hasQuestions ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
             : row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10)
             : Theme.cardBackground
        border.width: 1
        border.color: row.hasQuestions ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.7)
                    : row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
                    : Theme.cardBorder
    }

    contentItem: RowLayout {
        id: content
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            spacing: 2

            PlainLabel {
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, row.isSelected ? 0.95 : 0.7)
            }
            RowLayout {
                spacing: 6
                Rectangle {
                    implicitWidth: chip.implicitWidth + 10
                    implicitHeight: chip.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                    PlainLabel {
                        id: chip
                        anchors.centerIn: parent
                        text: row.agentName
                        font.pixelSize: 9
                        font.bold: true
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8)
                    }
                }
                PlainLabel {
                    text: row.ageText
                    font.pixelSize: 9
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
            }
        }
        Icon {
            objectName: "questionMark"
            Layout.rightMargin: 10
            visible: row.hasQuestions
            name: "questionmark.circle.fill"
            size: 12
            color: Theme.accent
            SequentialAnimation on opacity {
                running: row.hasQuestions
                loops: Animation.Infinite
                NumberAnimation { to: 0.4; duration: 800 }
                NumberAnimation { to: 1; duration: 800 }
            }
            HoverHandler { id: questionHover }
            ToolTipLabel { shown: questionHover.hovered; text: row.questionToolTip }
        }
        Spinner {
            Layout.rightMargin: 10
            visible: !row.hasQuestions && row.isWorking
            size: 8
        }
    }
}
