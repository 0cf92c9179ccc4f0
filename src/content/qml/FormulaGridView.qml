import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Content

// The saved formulas as a two-column grid of cards, or how to get some.
Item {
    id: grid

    property ContentLibraryViewModel viewModel

    implicitHeight: grid.viewModel.formulas.count > 0 ? cards.implicitHeight + 32 : empty.implicitHeight

    EmptyLibraryState {
        id: empty
        objectName: "formulasEmpty"
        width: parent.width
        visible: grid.viewModel.formulas.count === 0
        iconName: "tray"
        title: "No formulas saved yet"
        hint: "Analyze posts from the browser overlay to start building your formula library."
    }

    GridLayout {
        id: cards
        x: 16
        y: 16
        width: parent.width - 32
        columns: 2
        columnSpacing: 16
        rowSpacing: 16
        visible: grid.viewModel.formulas.count > 0
        Repeater {
            model: grid.viewModel.formulas
            delegate: FormulaCardView {
                Layout.fillWidth: true
                Layout.preferredWidth: 10
                Layout.alignment: Qt.AlignTop
                viewModel: grid.viewModel
            }
        }
    }
}
