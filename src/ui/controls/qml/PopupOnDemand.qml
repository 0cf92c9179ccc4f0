import QtQuick

// A menu or dialog made at its first opening and kept for the later ones: a
// panel's rows and views are mostly never right-clicked, and a popup for each
// of them weighed on the panel's first frame. `sourceComponent` is the popup;
// give it its `parent`, the item it opens over. Takes no room in a layout.
Loader {
    active: false
    visible: false

    // Opens the menu at the pointer.
    function popup() {
        active = true
        item.popup()
    }

    function open() {
        active = true
        item.open()
    }
}
