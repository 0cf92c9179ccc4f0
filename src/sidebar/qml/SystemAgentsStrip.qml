import QtQuick
import QtQuick.Layouts
import Velmo.Sidebar

// The threads system agents are running; takes no room without any.
ColumnLayout {
    id: strip

    required property OrchestratorSidebar sidebar

    visible: cards.count > 0
    spacing: 4

    SectionHeader { text: "SYSTEM" }

    Repeater {
        id: cards
        model: strip.sidebar.systemThreads

        SystemExecutionCard {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
        }
    }
}
