import QtQuick

// A panel content whose focused controls go: the sheet a loader shows (a
// control, then a sheet without one) and the rows of a list.
Item {
    objectName: "goingFocusContent"
    property int sheet: 0

    function removeRow(index) { rows.remove(index) }

    Loader {
        objectName: "sheetLoader"
        width: parent.width
        height: 40
        focus: true
        sourceComponent: sheet === 0 ? withControl : withoutControl
    }

    Component {
        id: withControl
        Rectangle {
            objectName: "sheetControl"
            focus: true
            activeFocusOnTab: true
            color: activeFocus ? "steelblue" : "white"
        }
    }

    Component {
        id: withoutControl
        Rectangle { objectName: "plainSheet"; color: "white" }
    }

    ListModel {
        id: rows
        ListElement { name: "first" }
        ListElement { name: "second" }
    }

    ListView {
        objectName: "rowList"
        y: 50
        width: parent.width
        height: 100
        model: rows
        delegate: Rectangle {
            objectName: "row " + name
            width: ListView.view.width
            height: 20
            activeFocusOnTab: true
            color: activeFocus ? "steelblue" : "white"
        }
    }
}
