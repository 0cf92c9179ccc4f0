import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls

// The type filter: its label shows the filter or "All"; the popup offers
// "All types", a divider and every type name of `types` (a row model).
PlainButton {
    id: menu

    property string filter
    property var types
    signal chosen(string name)

    text: filter.length > 0 ? filter : "All"
    iconName: "line.3.horizontal.decrease.circle"
    iconSize: 12
    spacing: 4
    textColor: Theme.textSecondary
    font.pixelSize: Theme.fontSizeCaption
    onClicked: popup.open()

    Popup {
        id: popup
        y: menu.height + 2
        padding: 4
        background: Surface { fill: Theme.backgroundElevated; radius: 8 }

        contentItem: Column {
            spacing: 0
            PlainButton {
                objectName: "allTypes"
                text: qsTr("All types")
                font.pixelSize: Theme.fontSizeCaption
                leftPadding: 8; rightPadding: 8; topPadding: 4; bottomPadding: 4
                onClicked: { menu.chosen(""); popup.close() }
            }
            Divider { width: parent.width; color: Theme.subtleBorder }
            Repeater {
                model: menu.types
                PlainButton {
                    required property string key
                    text: key
                    font.pixelSize: Theme.fontSizeCaption
                    leftPadding: 8; rightPadding: 8; topPadding: 4; bottomPadding: 4
                    onClicked: { menu.chosen(key); popup.close() }
                }
            }
        }
    }
}
