import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Sidebar

// Up to five threads of the last seven days, newest first; hidden without any.
ColumnLayout {
    id: section

    required property OrchestratorSidebar sidebar

    visible: rows.count > 0
    spacing: 4

    SectionHeader { text: "RECENT THREADS" }

    Repeater {
        id: rows
        model: section.sidebar.recentThreads

        RecentThreadRow {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            onSelected: (threadId) => section.sidebar.selectThread(threadId)
        }
    }

    Divider {
        Layout.fillWidth: true
        Layout.topMargin: 4
        color: Theme.subtleBorder
    }
}
