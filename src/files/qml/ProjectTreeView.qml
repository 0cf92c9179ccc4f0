import QtQuick
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Files

// The tree as one lazy list of its visible rows.
ListView {
    id: tree

    required property ProjectViewModel viewModel

    objectName: "projectTree"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: Theme.spacingSmall
    bottomMargin: Theme.spacingSmall
    model: viewModel.rows
    ScrollBar.vertical: ScrollBar {}

    // Tab reaches the tree; the arrows go from row to row, Left and Right
    // fold a folder, Return opens the row as a click does, the Menu key opens
    // the row's menu. The current row
    // is ringed while the tree has the keyboard (a click never gives it).
    activeFocusOnTab: true
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false
    Keys.onPressed: (event) => {
        const action = RowKeys.action(event.key, event.modifiers)
        const row = currentItem
        if (action === RowKeys.Activate && row) {
            tree.viewModel.activateRow(row.nodeId)
        } else if (action === RowKeys.OpenMenu && row && row.item && row.item.openMenu) {
            row.item.openMenu()
        } else if (row && RowKeys.togglesFold(action, row.isDirectory, row.isExpanded)) {
            tree.viewModel.toggleExpanded(row.nodeId)
        } else {
            event.accepted = RowKeys.moveCurrentRow(tree, action)
            return
        }
        event.accepted = true
    }

    Connections {
        target: tree.viewModel
        function onSelectionChanged() {
            const row = tree.viewModel.rows.indexOf(tree.viewModel.selectedFilePath)
            if (row >= 0)
                tree.positionViewAtIndex(row, ListView.Center)
        }
    }

    delegate: Loader {
        required property int index
        required property string nodeId
        required property string name
        required property int depth
        required property bool isDirectory
        required property bool isExpanded
        required property bool isRoot
        required property bool isRoutine
        required property bool isSelected
        required property int recency
        required property string iconName
        required property string iconColorName
        required property string routineCadence
        required property string routineCadenceColor
        required property bool routineRunning

        width: ListView.view.width
        sourceComponent: isRoutine ? routineRow : fileRow
        // The ring's control: the current row while the keys are in the tree.
        readonly property bool visualFocus: ListView.isCurrentItem && tree.activeFocus

        FocusRing { gap: -2; z: 1 }

        Component {
            id: fileRow
            ProjectTreeRowView {
                viewModel: tree.viewModel
                nodeId: parent.nodeId
                name: parent.name
                depth: parent.depth
                isDirectory: parent.isDirectory
                isExpanded: parent.isExpanded
                isRoot: parent.isRoot
                isSelected: parent.isSelected
                recency: parent.recency
                iconName: parent.iconName
                iconColorName: parent.iconColorName
            }
        }
        Component {
            id: routineRow
            RoutineFileRowView {
                viewModel: tree.viewModel
                nodeId: parent.nodeId
                name: parent.name
                level: parent.depth
                isSelected: parent.isSelected
                cadence: parent.routineCadence
                cadenceColor: parent.routineCadenceColor
                running: parent.routineRunning
            }
        }
    }
}
