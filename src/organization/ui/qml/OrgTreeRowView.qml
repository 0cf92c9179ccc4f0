import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// One row of the organization tree, drawn from the row map the model built.
Item {
    id: rowView

    required property var row
    required property var overview
    // `at` is the row when the keys asked, null for a right click (the menu opens at the pointer).
    signal menuRequested(string menuKind, string target, Item at)

    // The ring's control: the current row while the keys are in the tree.
    readonly property bool visualFocus: ListView.isCurrentItem && ListView.view.activeFocus
    readonly property bool hasMenu: row.menu.length > 0

    // What a click does: a header folds, a file opens, an action runs.
    function activate() {
        const r = rowView.row
        if (rowView.isHeader)
            rowView.overview.toggleNode(r.nodeKey)
        else if (r.kind === "diagnosticFile")
            rowView.overview.openDiagnosticFile(r.filePath)
        else if (r.kind === "file" || r.kind === "routine" || r.kind === "flow")
            rowView.overview.openFile(r.filePath)
        else if (r.kind === "action")
            rowView.overview.performAction(r.action)
    }
    function requestMenu(at) {
        const r = rowView.row
        if (r.menu.length > 0)
            rowView.menuRequested(r.menu, r.menu === "routine" ? r.routineId : r.filePath, at)
    }

    FocusRing { gap: -2 }

    readonly property bool isHeader: row.kind === "header" || row.kind === "diagnosticsSummary"
                                    || row.kind === "integration"
    implicitHeight: content.implicitHeight + 8

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        ToolTip.visible: containsMouse && rowView.row.help.length > 0 && rowView.row.kind !== "routine"
        ToolTip.text: rowView.row.help
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                rowView.requestMenu(null)
            else
                rowView.activate()
        }
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8 + rowView.row.level * 16
        anchors.rightMargin: 8
        spacing: 4

        Item {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            Icon {
                anchors.centerIn: parent
                visible: rowView.isHeader
                name: rowView.row.expanded ? "chevron.down" : "chevron.right"
                color: "#73FFFFFF"
                size: 10
            }
            Rectangle {
                anchors.centerIn: parent
                visible: rowView.row.kind === "routine"
                width: 6
                height: 6
                radius: 3
                color: rowView.row.scheduled ? "#30d158" : "#4d4d4d"
            }
        }
        Item {
            visible: rowView.row.icon.length > 0
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            // A site's logo, when it has one that loads; the symbol otherwise.
            Image {
                id: logo
                objectName: "rowLogo"
                anchors.fill: parent
                source: rowView.row.logo
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(28, 28)
                visible: status === Image.Ready
                layer.enabled: visible
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                name: rowView.row.icon
                color: rowView.row.iconColor
                size: 14
            }
        }
        PlainLabel {
            visible: rowView.row.touchColor.length > 0
            text: "+"
            font.bold: true
            font.family: "monospace"
            font.pixelSize: Theme.fontSizeSmall
            color: rowView.row.touchColor.length > 0 ? rowView.row.touchColor : "transparent"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainLabel {
                Layout.fillWidth: true
                text: rowView.row.title
                color: rowView.row.titleColor.length > 0 ? rowView.row.titleColor : "#F2FFFFFF"
                elide: rowView.row.kind === "diagnosticFile" ? Text.ElideMiddle : Text.ElideRight
                wrapMode: rowView.row.kind === "diagnosticMessage" || rowView.row.kind === "detail" ? Text.Wrap : Text.NoWrap
                maximumLineCount: rowView.row.kind === "diagnosticMessage" ? 3 : 2
                font.pixelSize: rowView.row.kind === "summary" || rowView.row.kind === "detail"
                                || rowView.row.kind === "diagnosticMessage" ? Theme.fontSizeCaption : Theme.fontSizeBody
            }
            PlainLabel {
                Layout.fillWidth: true
                visible: rowView.row.kind === "diagnosticMessage" && rowView.row.secondary.length > 0
                text: rowView.row.secondary
                font.italic: true
                font.pixelSize: Theme.fontSizeSmall
                wrapMode: Text.Wrap
                maximumLineCount: 3
                color: "#62FFFFFF"
            }
        }
        PlainLabel {
            visible: (rowView.row.kind === "summary" || rowView.row.kind === "flow") && rowView.row.secondary.length > 0
            text: rowView.row.secondary
            color: rowView.row.secondaryColor.length > 0 ? rowView.row.secondaryColor : "#B3FFFFFF"
            font.pixelSize: Theme.fontSizeCaption
        }
        Rectangle {
            visible: rowView.row.count >= 0
            implicitWidth: countText.implicitWidth + 10
            implicitHeight: countText.implicitHeight + 2
            radius: height / 2
            color: "#11FFFFFF"
            PlainLabel {
                id: countText
                anchors.centerIn: parent
                text: rowView.row.count
                color: "#73FFFFFF"
                font.pixelSize: Theme.fontSizeSmall
            }
        }
        Rectangle {
            visible: rowView.row.badgeText.length > 0
            implicitWidth: badgeText.implicitWidth + 10
            implicitHeight: badgeText.implicitHeight + 2
            radius: height / 2
            color: Qt.alpha(rowView.row.badgeColor.length > 0 ? rowView.row.badgeColor : "#888888", 0.15)
            PlainLabel {
                id: badgeText
                anchors.centerIn: parent
                text: rowView.row.badgeText
                color: rowView.row.badgeColor.length > 0 ? rowView.row.badgeColor : "#888888"
                font.pixelSize: Theme.fontSizeSmall
            }
        }
        Spinner {
            visible: rowView.row.kind === "routine" && rowView.row.running
            size: 14
        }
        IconButton {
            objectName: "runRoutineButton"
            visible: rowView.row.kind === "routine" && !rowView.row.running
            iconName: "play.circle.fill"
            iconColor: Theme.accent
            iconSize: 14
            ToolTip.visible: hovered
            ToolTip.text: rowView.row.help
            onClicked: rowView.overview.runRoutine(rowView.row.routineId)
        }
    }
}
