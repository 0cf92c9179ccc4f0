import QtQuick
import QtQuick.Controls
import Velmo.Organization

// The chat panel's agent browser: departments that open onto their agents'
// cards. Clicks go to the browser model; it reports the choices to the panel.
ListView {
    id: list

    required property AgentBrowserModel browser

    model: browser.rows
    spacing: 2
    leftMargin: 8
    rightMargin: 8
    topMargin: 4
    bottomMargin: 4
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    implicitHeight: contentHeight + topMargin + bottomMargin
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    delegate: Loader {
        id: entry
        required property var row
        width: list.width - list.leftMargin - list.rightMargin
        sourceComponent: row.kind === "department" ? departmentRow : agentCard

        Component {
            id: departmentRow
            DepartmentRowView {
                row: entry.row
                onToggled: list.browser.toggleDepartment(entry.row.nodeKey)
                onSelected: list.browser.selectDepartment(entry.row.nodeKey)
            }
        }
        Component {
            id: agentCard
            Item {
                implicitHeight: card.implicitHeight
                AgentCardView {
                    id: card
                    row: entry.row
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 12
                    onSelected: list.browser.selectAgent(entry.row.nodeKey)
                }
            }
        }
    }
}
