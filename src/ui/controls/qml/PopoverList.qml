import QtQuick
import Qt5Compat.GraphicalEffects
import Velmo.Theme

// A dark popover listing the rows of `model` (roles named by the *Role
// properties): a heading wherever a run of rows with the same section starts,
// at most `maximumHeight` tall, the current row filled and kept centred when
// the selection moves. The owner keeps the selection (bind `currentIndex`);
// a clicked row emits `activated`. `rowDelegate` replaces the standard row.
FocusScope {
    id: popover

    property alias model: list.model
    property alias currentIndex: list.currentIndex
    property alias count: list.count
    property alias listView: list
    property real maximumHeight: 300
    property string titleRole: "title"
    property string subtitleRole: "subtitle"
    property string iconRole: "icon"
    property string sectionRole: "section"
    property string badgeRole: "badge"
    property int scrollDuration: 100
    property Component rowDelegate: standardRow

    signal activated(int index)

    implicitWidth: 320
    implicitHeight: Math.min(maximumHeight, list.contentHeight + list.topMargin + list.bottomMargin)

    RectangularGlow {
        anchors.fill: frame
        anchors.topMargin: -4
        anchors.bottomMargin: 4
        glowRadius: 12
        spread: 0
        cornerRadius: frame.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    Surface {
        id: frame
        anchors.fill: parent
        fill: Qt.rgba(Theme.backgroundPrimary.r, Theme.backgroundPrimary.g, Theme.backgroundPrimary.b, 0.85)
        radius: 10
        clip: true

        ListView {
            id: list
            anchors.fill: parent
            // The first heading sits 4 below the top, later ones 8 below the row above.
            topMargin: popover.sectionRole.length > 0 ? 2 : 6
            bottomMargin: 6
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationWraps: true
            highlightFollowsCurrentItem: true
            highlightMoveDuration: popover.scrollDuration
            highlightMoveVelocity: -1
            highlightResizeDuration: 0
            highlightRangeMode: ListView.ApplyRange
            preferredHighlightBegin: (height - (currentItem ? currentItem.height : 0)) / 2
            preferredHighlightEnd: (height + (currentItem ? currentItem.height : 0)) / 2
            highlight: Rectangle { color: Theme.fill }

            section.property: popover.sectionRole
            section.criteria: ViewSection.FullString
            section.delegate: PlainLabel {
                required property string section
                width: ListView.view ? ListView.view.width : implicitWidth
                text: section
                color: Theme.textTertiary
                font.pixelSize: Theme.fontSizeSmall
                font.weight: Font.DemiBold
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 4
            }

            delegate: popover.rowDelegate

            Keys.onReturnPressed: popover.activated(currentIndex)
            Keys.onEnterPressed: popover.activated(currentIndex)
        }
    }

    Component {
        id: standardRow
        PopoverRow {
            width: ListView.view.width
            title: model[popover.titleRole] ?? ""
            subtitle: model[popover.subtitleRole] ?? ""
            iconName: model[popover.iconRole] ?? ""
            badge: model[popover.badgeRole] ?? ""
            onClicked: popover.activated(index)
        }
    }

    Rectangle {
        anchors.fill: frame
        radius: frame.radius
        color: "transparent"
        border.color: Theme.border
        border.width: 1
    }
}
