import QtQuick
import QtQuick.Layouts
import Velmo.Sidebar

// One department: its upper-cased name and one row per agent.
ColumnLayout {
    id: section

    required property string header
    required property var agents
    required property OrchestratorSidebar sidebar

    readonly property alias rows: rows

    spacing: 4

    SectionHeader { text: section.header }

    Repeater {
        id: rows
        model: section.agents

        AgentRow {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            sidebar: section.sidebar
        }
    }
}
