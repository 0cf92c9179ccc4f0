import QtQuick
import QtQuick.Controls
import Velmo.Theme

// A context-menu item with one of the app's symbols.
MenuItem {
    property string iconName
    property bool destructive: false

    icon.source: iconName.length > 0 ? "image://icon/" + iconName + "?color=" + (destructive ? Theme.error : Theme.textPrimary) : ""
    icon.color: "transparent"
}
