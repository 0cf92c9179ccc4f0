import QtQuick
import QtQuick.Controls
import Velmo.Theme

// A context-menu item with one of the app's symbols.
MenuItem {
    property string iconName
    property bool destructive: false

    icon.source: Theme.iconSource(iconName, destructive ? Theme.error : Theme.textPrimary)
    icon.color: "transparent"
}
