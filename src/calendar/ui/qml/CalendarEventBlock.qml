import QtQuick
import QtQuick.Shapes
import Velmo.Theme
import Velmo.Controls

// One event block, or a folded group of routine occurrences: a leading bar,
// the title and time, and the routine and proposed marks. A proposed event is
// outlined by an orange dashed line; a routine whose schedule is off is dimmed
// and marked with the overview's crossed clock.
Item {
    id: block

    property string title
    property string timeText
    property string tone: "accent"
    property bool isProposed: false
    property bool isRoutine: false
    property bool isUnscheduled: false
    property bool isGroup: false
    property bool showTime: false

    signal clicked()

    readonly property color toneColor: tones.color(tone)
    readonly property color textColor: isRoutine || isGroup ? Theme.textSecondary : Theme.textPrimary

    CalendarTones { id: tones }

    // Tab reaches the block; Return or Space does what a click does.
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        event.accepted = RowKeys.action(event.key, event.modifiers) === RowKeys.Activate
        if (event.accepted)
            block.clicked()
    }
    FocusRing { controlRadius: 4; gap: 1 }

    Rectangle {
        anchors.fill: parent
        opacity: block.isUnscheduled ? 0.55 : 1
        radius: 4
        color: Qt.rgba(block.toneColor.r, block.toneColor.g, block.toneColor.b,
                       block.tone === "orange" || block.tone === "tertiary" ? 0.08 : 0.12)
        border.width: block.isGroup ? 1 : 0
        border.color: Qt.rgba(Theme.textTertiary.r, Theme.textTertiary.g, Theme.textTertiary.b, 0.15)
        clip: true

        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            spacing: 4

            Rectangle {
                width: 3
                height: parent.height
                radius: 2
                color: block.toneColor
            }

            Icon {
                visible: block.isGroup
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.triangle.2.circlepath"
                size: 8
                color: Theme.textSecondary
            }

            Column {
                width: parent.width - 3 - 8 - 20 - (block.isGroup ? 12 : 0)
                spacing: 1

                PlainLabel {
                    width: parent.width
                    text: block.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.fontSizeSmall
                    font.bold: true
                    color: block.textColor
                }

                PlainLabel {
                    visible: block.showTime || block.isGroup
                    width: parent.width
                    text: block.timeText
                    elide: Text.ElideRight
                    font.pixelSize: 9
                    color: block.isGroup ? Theme.textTertiary : block.textColor
                    opacity: block.isGroup ? 1 : 0.7
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Icon {
                visible: block.isRoutine && !block.isGroup && !block.isUnscheduled
                name: "arrow.triangle.2.circlepath"
                size: 8
                color: block.textColor
                opacity: 0.5
            }
            Icon {
                objectName: "unscheduledMark"
                visible: block.isUnscheduled
                name: "clock.badge.xmark"
                size: 8
                color: block.textColor
            }
            Icon {
                visible: block.isProposed
                name: "questionmark.circle"
                size: 9
                color: Theme.warning
            }
            Icon {
                visible: block.isGroup
                name: "chevron.down"
                size: 8
                color: Theme.textTertiary
            }
        }
    }

    Shape {
        anchors.fill: parent
        visible: block.isProposed
        ShapePath {
            strokeColor: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.3)
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 2]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            fillColor: "transparent"
            startX: 4; startY: 0.5
            PathLine { x: block.width - 4; y: 0.5 }
            PathArc { x: block.width - 0.5; y: 4; radiusX: 3.5; radiusY: 3.5 }
            PathLine { x: block.width - 0.5; y: block.height - 4 }
            PathArc { x: block.width - 4; y: block.height - 0.5; radiusX: 3.5; radiusY: 3.5 }
            PathLine { x: 4; y: block.height - 0.5 }
            PathArc { x: 0.5; y: block.height - 4; radiusX: 3.5; radiusY: 3.5 }
            PathLine { x: 0.5; y: 4 }
            PathArc { x: 4; y: 0.5; radiusX: 3.5; radiusY: 3.5 }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: block.clicked()
    }
}
