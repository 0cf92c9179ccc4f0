import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Files
import Velmo.FileViewer

// The JSON preview: a lazy list of the visible rows; containers fold with an
// ease-in-out animation (the chevron turns, the child rows fade in or out and
// the rows below slide).
Item {
    id: view

    property alias content: tree.content
    readonly property int foldDuration: 150

    JsonTreeModel { id: tree }

    ListView {
        id: list
        objectName: "jsonList"
        anchors.fill: parent
        anchors.margins: Theme.spacingMedium
        visible: tree.parseError.length === 0
        model: tree
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        contentWidth: Math.max(width, contentItem.childrenRect.width)
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        readonly property var foldAnimations: [fadeIn, fadeOut, slide]
        add: Transition {
            NumberAnimation { id: fadeIn; property: "opacity"; from: 0; to: 1; duration: view.foldDuration; easing.type: Easing.InOutQuad }
        }
        remove: Transition {
            NumberAnimation { id: fadeOut; property: "opacity"; to: 0; duration: view.foldDuration; easing.type: Easing.InOutQuad }
        }
        displaced: Transition {
            NumberAnimation { id: slide; property: "y"; duration: view.foldDuration; easing.type: Easing.InOutQuad }
        }

        delegate: Row {
            required property int index
            required property string key
            required property bool hasKey
            required property string valueText
            required property int kind
            required property int depth
            required property bool expandable
            required property bool expanded
            readonly property bool selectable: kind === JsonTreeModel.String || kind === JsonTreeModel.Number
            readonly property color valueColor: kind === JsonTreeModel.String ? Qt.rgba(0.19, 0.82, 0.35, 0.85)
                                              : kind === JsonTreeModel.Number ? Qt.rgba(0.04, 0.52, 1, 0.85)
                                              : kind === JsonTreeModel.Boolean ? Qt.rgba(1, 0.62, 0.04, 0.85)
                                              : Theme.textTertiary

            leftPadding: depth * 16
            topPadding: 3
            bottomPadding: 3
            spacing: 4

            Item {
                width: 14; height: 14
                anchors.verticalCenter: parent.verticalCenter
                IconButton {
                    objectName: "jsonChevron"
                    readonly property bool turning: turn.running
                    anchors.centerIn: parent
                    visible: expandable
                    // The right-pointing chevron turned a quarter points down.
                    iconName: "chevron.right"
                    rotation: expanded ? 90 : 0
                    Behavior on rotation {
                        NumberAnimation { id: turn; duration: view.foldDuration; easing.type: Easing.InOutQuad }
                    }
                    iconSize: 9
                    frameSize: 14
                    iconColor: Theme.textTertiary
                    onClicked: tree.toggleExpanded(index)
                }
            }
            PlainLabel {
                visible: hasKey
                text: key
                font.family: "monospace"; font.pixelSize: 12; font.weight: Font.Medium
                color: Theme.accentText
            }
            PlainLabel { visible: hasKey; text: ":"; font.family: "monospace"; font.pixelSize: 12; color: Theme.textTertiary }
            // Strings and numbers can be selected and copied; a string shows at most three lines.
            SelectableText {
                objectName: "jsonValue"
                visible: selectable
                text: selectable ? valueText : ""
                wrapMode: TextEdit.NoWrap
                height: lineCount > 3 ? implicitHeight * 3 / lineCount : implicitHeight
                clip: true
                font.family: "monospace"
                font.pixelSize: 12
                color: valueColor
                selectedTextColor: valueColor
            }
            PlainLabel {
                visible: !selectable
                text: selectable ? "" : valueText
                font.family: "monospace"
                font.pixelSize: kind === JsonTreeModel.Object || kind === JsonTreeModel.Array ? 11 : 12
                font.weight: kind === JsonTreeModel.Boolean ? Font.DemiBold : kind === JsonTreeModel.Null ? Font.Medium : Font.Normal
                color: valueColor
            }
        }
    }

    Column {
        objectName: "jsonErrorPanel"
        visible: tree.parseError.length > 0
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacingMedium
        spacing: Theme.spacingMedium
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "exclamationmark.triangle"; size: 32; color: Theme.warning }
        PlainLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "Invalid JSON"; font: Theme.headline }
        PlainLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: tree.parseError
            font: Theme.caption
            color: Theme.textSecondary
        }
    }
}
