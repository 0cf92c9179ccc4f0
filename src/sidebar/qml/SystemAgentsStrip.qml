import QtQuick
import QtQuick.Layouts
import Velmo.Sidebar

// The system agents that have threads, one row each with its threads under it,
// reached as a department's agents are; takes no room without any.
ColumnLayout {
    id: strip

    required property OrchestratorSidebar sidebar

    readonly property alias rows: rows

    visible: rows.count > 0
    spacing: 4

    SectionHeader { text: "SYSTEM" }

    Repeater {
        id: rows
        model: strip.sidebar.systemAgents

        AgentRow {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            sidebar: strip.sidebar
        }
    }
}
