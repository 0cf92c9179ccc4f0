import QtQuick
import QtQuick.Controls

// The schedule menu of a routine row, drawn from the entries the model built;
// a chosen action goes back to the model.
Menu {
    id: menu

    required property var overview
    property string routineId
    property var entries: []

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            required property var modelData
            text: (modelData.checked ? "✓ " : "") + (modelData.title || "")
            enabled: modelData.kind === "action"
            height: modelData.kind === "divider" ? 1 : implicitHeight
            onTriggered: menu.overview.performRoutineAction(menu.routineId, modelData.action, modelData.argument)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
