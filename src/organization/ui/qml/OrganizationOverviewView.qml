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

        delegate: OrgTreeRowView {
            width: ListView.view.width
            overview: view.model
            onMenuRequested: (routineId) => {
                routineMenu.routineId = routineId
                routineMenu.entries = view.model.routineMenu(routineId)
                routineMenu.popup()
            }
        }
    }

    RoutineScheduleMenu {
        id: routineMenu
        overview: view.model
    }

    TriggerTimeSheet {
        overview: view.model
    }
}
