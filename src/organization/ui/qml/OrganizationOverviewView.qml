import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Organization

// The organization tree: one list of the rows the model computes. Clicks go
// back to the model; the routine menu and the trigger sheet read it too.
Item {
    id: view

    required property OrganizationOverviewViewModel model

    implicitHeight: list.contentHeight

    ListView {
        id: list
        objectName: "organizationTree"
        anchors.fill: parent
        clip: true
        model: view.model.rows
        boundsBehavior: Flickable.StopAtBounds

        // Tab reaches the tree; the arrows go from row to row, Left and Right
        // fold a section, Return does what a click does, the Menu key (or
        // Shift+F10) opens a routine's menu, whose arrows and Return choose.
        activeFocusOnTab: true
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        Keys.onPressed: (event) => {
            const action = RowKeys.action(event.key, event.modifiers)
            const row = list.currentItem
            event.accepted = true
            if (row && action === RowKeys.Activate)
                row.activate()
            else if (row && action === RowKeys.OpenMenu && row.hasMenu)
                row.requestMenu(row)
            else if (row && RowKeys.togglesFold(action, row.isHeader, row.row.expanded === true))
                view.model.toggleNode(row.row.nodeKey)
            else
                event.accepted = RowKeys.moveCurrentRow(list, action)
        }

        delegate: OrgTreeRowView {
            width: ListView.view.width
            overview: view.model
            onMenuRequested: (menuKind, target, at) => {
                const entries = menuKind === "routine" ? view.model.routineMenu(target)
                                                       : view.model.integrationMenu(target)
                const menu = routineMenuComponent.createObject(view, {
                    menuKind: menuKind, routineId: target, entries: entries })
                menu.closed.connect(menu.destroy)
                if (!at) {
                    menu.popup()
                    return
                }
                // Opened by a key, it gives the tree the keyboard back as it closes.
                menu.closed.connect(() => list.forceActiveFocus(Qt.TabFocusReason))
                menu.popup(at, 0, at.height)
            }
        }
    }

    Component {
        id: routineMenuComponent
        RoutineScheduleMenu {
            overview: view.model
        }
    }

    TriggerTimeSheet {
        overview: view.model
    }

    // Nothing of a site goes to the Trash before the user has seen its files.
    // Modal: the keys stay in it, Delete has the keyboard as it opens (Return
    // presses it), Escape cancels.
    Dialog {
        id: deleteIntegrationDialog
        objectName: "deleteIntegrationDialog"
        modal: true
        focus: true
        visible: view.model.deleteConfirmationOpen
        anchors.centerIn: Overlay.overlay
        width: Math.min(360, view.width)
        title: view.model.deleteConfirmationTitle
        closePolicy: Popup.NoAutoClose
        onAccepted: view.model.confirmDeleteIntegration()
        onRejected: view.model.cancelDeleteIntegration()
        SheetFocus { popup: deleteIntegrationDialog; first: confirmIntegrationDelete; onDismissed: deleteIntegrationDialog.reject() }
        PlainLabel {
            width: parent.width
            text: view.model.deleteConfirmationText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            PlainButton {
                id: confirmIntegrationDelete
                objectName: "confirmIntegrationDelete"
                text: qsTr("OK")
                textColor: "white"
                fill: Theme.error
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            PlainButton {
                objectName: "cancelIntegrationDelete"
                text: qsTr("Cancel")
                fill: Theme.fill
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }

    Dialog {
        id: integrationErrorDialog
        objectName: "integrationErrorDialog"
        modal: true
        focus: true
        visible: view.model.integrationError.length > 0
        anchors.centerIn: Overlay.overlay
        width: Math.min(360, view.width)
        title: qsTr("Delete Integration")
        closePolicy: Popup.NoAutoClose
        onClosed: view.model.dismissIntegrationError()
        SheetFocus { popup: integrationErrorDialog; first: integrationErrorOk; onDismissed: integrationErrorDialog.close() }
        PlainLabel {
            width: parent.width
            text: view.model.integrationError
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            PlainButton {
                id: integrationErrorOk
                objectName: "integrationErrorOk"
                text: qsTr("OK")
                fill: Theme.fill
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
