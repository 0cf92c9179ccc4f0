import QtQuick
import Velmo.Theme
import Velmo.Controls

// A run of tool-only messages drawn as one tool-call group at the left; a run
// with nothing to show takes no room.
Item {
    id: view

    property var toolGroup: ({})
    property bool showsAnalysisButton: false
    readonly property bool isEmpty: toolGroup.isEmpty !== false
    readonly property alias group: group

    visible: !isEmpty || showsAnalysisButton
    implicitHeight: visible ? column.implicitHeight : 0

    Column {
        id: column
        width: Math.max(0, view.width - 60)
        spacing: 4

        CollapsibleToolCalls {
            id: group
            width: parent.width
            toolGroup: view.toolGroup || ({})
        }
        AnalysisPanelButton {
            visible: view.showsAnalysisButton
        }
    }
}
