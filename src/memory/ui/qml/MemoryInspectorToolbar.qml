import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// Title, the "Inspector" badge, Refresh and close.
RowLayout {
    id: toolbar

    signal closeClicked()
    signal refreshClicked()

    spacing: Theme.spacingSM
    Layout.leftMargin: Theme.spacingMD
    Layout.rightMargin: Theme.spacingMD
    Layout.topMargin: Theme.spacingSM
    Layout.bottomMargin: Theme.spacingSM

    // The brain's tint follows the style: matrix green, rose gold, neutral grey, else blue.
    readonly property var brainTints: ["#0a84ff", "#0a84ff", Qt.rgba(0, 1, 0.4, 1), "#0a84ff",
                                       Qt.rgba(0.878, 0.749, 0.722, 1), Qt.rgba(0.72, 0.72, 0.72, 1)]

    Icon { name: "brain"; size: 20; color: toolbar.brainTints[Theme.layoutStyle] ?? "#0a84ff" }
    PlainLabel { text: qsTr("Velmo Memory"); font: Theme.fontHeadline; color: Theme.textPrimary }
    Badge {
        text: qsTr("Inspector")
        fill: Theme.cardBackground
        border.color: Theme.cardBorder
        border.width: 0.5
    }
    Item { Layout.fillWidth: true }
    IconButton {
        objectName: "refreshButton"
        iconName: "arrow.clockwise"
        iconSize: 16
        toolTipText: qsTr("Refresh")
        onClicked: toolbar.refreshClicked()
    }
    IconButton {
        objectName: "closeButton"
        iconName: "xmark"
        iconSize: 14
        onClicked: toolbar.closeClicked()
    }
}
