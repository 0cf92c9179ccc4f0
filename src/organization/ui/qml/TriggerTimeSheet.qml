import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// The "Set Trigger Time" sheet: a modal dialog over the model's sheet state.
Dialog {
    id: sheet
    objectName: "triggerTimeSheet"

    required property var overview

    modal: true
    visible: overview.sheetOpen
    anchors.centerIn: Overlay.overlay
    width: 280
    padding: 24
    closePolicy: Popup.CloseOnEscape
    focus: true
    // The pickers stand at the routine's time as the sheet shows, rather than
    // gliding there: a click while they glided would stop them on another entry.
    onAboutToShow: {
        hourPicker.positionViewAtIndex(overview.customTriggerHour, Tumbler.Center)
        minutePicker.positionViewAtIndex(overview.customTriggerMinute, Tumbler.Center)
    }
    onRejected: overview.cancelCustomTrigger()
    onClosed: if (overview.sheetOpen) overview.cancelCustomTrigger()

    // Modal: the keys stay in it, the hours have the keyboard as it opens,
    // Return applies and Escape cancels.
    SheetFocus { popup: sheet; first: hourPicker; onDismissed: sheet.reject() }

    // A picker moved by dragging, by the wheel over it, and by the arrow keys
    // once it has the focus (a click or Tab gives it); it hands the entry
    // chosen to the model, whose value it shows.
    component TimePicker: Tumbler {
        id: picker

        signal picked(int index)

        function step(steps) {
            if (steps !== 0)
                picked(wheel.stepped(currentIndex, steps, count))
        }

        Layout.preferredWidth: 70
        focusPolicy: Qt.StrongFocus
        delegate: Component {
            PlainLabel {
                required property int modelData
                text: String(modelData).padStart(2, "0")
                horizontalAlignment: Text.AlignHCenter
                // On the entries, so the drag stays the picker's own.
                TapHandler { onTapped: picker.forceActiveFocus() }
            }
        }

        PickerWheel { id: wheel }
        WheelHandler {
            target: null
            onWheel: event => {
                picker.forceActiveFocus()
                picker.step(wheel.take(event.angleDelta.y))
            }
        }
        Keys.onUpPressed: step(-1)
        Keys.onDownPressed: step(1)
        Keys.onReturnPressed: sheet.overview.applyCustomTrigger()
        Keys.onEnterPressed: sheet.overview.applyCustomTrigger()

        FocusRing { controlRadius: Theme.radiusSmall }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        PlainLabel { text: qsTr("Set Trigger Time"); font.pixelSize: Theme.fontSizeHeadline }
        PlainLabel { text: sheet.overview.sheetRoutineName; color: "#B3FFFFFF" }
        RowLayout {
            spacing: 4
            TimePicker {
                id: hourPicker
                objectName: "hourTumbler"
                // The keys move the hours as soon as the sheet opens.
                focus: true
                model: 24
                currentIndex: sheet.overview.customTriggerHour
                onCurrentIndexChanged: sheet.overview.customTriggerHour = currentIndex
                onPicked: index => sheet.overview.customTriggerHour = index
            }
            PlainLabel { text: ":"; font.bold: true; color: "#B3FFFFFF" }
            TimePicker {
                id: minutePicker
                objectName: "minuteTumbler"
                model: 60
                currentIndex: sheet.overview.customTriggerMinute
                onCurrentIndexChanged: sheet.overview.customTriggerMinute = currentIndex
                onPicked: index => sheet.overview.customTriggerMinute = index
            }
        }
        PlainLabel {
            visible: sheet.overview.sheetError.length > 0
            text: sheet.overview.sheetError
            color: Theme.error
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 12
            PlainButton {
                objectName: "cancelTriggerButton"
                text: qsTr("Cancel")
                fill: Theme.fill
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                onClicked: sheet.overview.cancelCustomTrigger()
            }
            PlainButton {
                objectName: "applyTriggerButton"
                text: qsTr("Apply")
                textColor: "white"
                fill: Theme.accent
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                onClicked: sheet.overview.applyCustomTrigger()
            }
        }
    }
}
