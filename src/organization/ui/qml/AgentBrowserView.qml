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

    // The height the list takes given at most `limit`: all of it when it fits,
    // else down to the last row that shows whole, so its lower edge never cuts
    // through a row at the seam with what lies below.
    function heightWithin(limit) {
        if (implicitHeight <= limit)
            return implicitHeight
        let whole = 0
        const rows = contentItem.children
        for (let i = 0; i < rows.length; ++i) {
            const bottom = topMargin + rows[i].y + rows[i].height
            if (rows[i].visible && bottom <= limit)
                whole = Math.max(whole, bottom)
        }
        return whole > 0 ? whole : limit
    }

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
