import QtQuick
import QtQuick.Controls
import Velmo.Theme

// The schedule menu of a routine row, drawn from the entries the model built:
// actions, dividers, text lines and nested submenus (Cadence, Trigger Time,
// Max Runs, Agent). A chosen action goes back to the model. The entries are
// set once, before the menu opens; the view makes a new menu for each popup.
// Its id is not `menu`: inside a MenuItem that name is the item's own `menu`,
// the submenu that holds it, which carries no overview.
Menu {
    id: scheduleMenu
    objectName: "routineScheduleMenu"

    required property var overview
    // "routine": `routineId` names a routine; "integration": a site map file.
    property string menuKind: "routine"
    required property string routineId
    required property var entries

    // Every text starts in one column: a row without an icon keeps the icon's room.
    component ColumnItem: MenuItem {
        leftPadding: padding + (icon.source.toString().length > 0 ? 0 : icon.width + spacing)
    }
    delegate: ColumnItem {}

    Component {
        id: actionItem
        ColumnItem {
            property var entry
            text: entry.title
            enabled: entry.kind === "action"
            icon.source: Theme.iconSource(entry.icon || "", Theme.textPrimary)
            onTriggered: scheduleMenu.menuKind === "routine"
                         ? scheduleMenu.overview.performRoutineAction(scheduleMenu.routineId, entry.action, entry.argument)
                         : scheduleMenu.overview.performIntegrationAction(scheduleMenu.routineId, entry.action,
                                                                          entry.argument)
        }
    }
    Component {
        id: separator
        MenuSeparator {}
    }
    Component {
        id: submenu
        Menu { delegate: ColumnItem {} }
    }

    // Adds one level of entries to `target`, recursing into submenus.
    function fill(target, list) {
        for (const entry of list) {
            if (entry.kind === "divider")
                target.addItem(separator.createObject(target.contentItem))
            else if (entry.kind === "submenu") {
                const child = submenu.createObject(target, { title: entry.title })
                fill(child, entry.items)
                target.addMenu(child)
            } else
                target.addItem(actionItem.createObject(target.contentItem, { entry: entry }))
        }
    }

    Component.onCompleted: fill(scheduleMenu, entries)
}
