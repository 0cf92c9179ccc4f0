import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The create, edit and read-only sheet over the calendar. It stays open with
// the storage error when a write fails. It holds the keyboard while it shows:
// the title field has it as the sheet opens (Cancel in a read-only sheet),
// Tab and Shift+Tab go round the sheet's controls, Return in a text line
// does what Create or Save does and Escape does what Cancel does.
FocusScope {
    id: sheet

    required property CalendarViewModel viewModel
    readonly property CalendarEventEditor editor: viewModel.editor
    readonly property bool readOnly: editor !== null && editor.mode === CalendarEventEditor.ReadOnly

    visible: editor !== null
    focus: true
    Component.onCompleted: (readOnly ? cancelButton : titleField).forceActiveFocus(Qt.TabFocusReason)
    SheetFocus { sheet: sheet; onDismissed: sheet.viewModel.closeSheet() }

    // A value of a read-only row: shown only when there is one, wrapped to the card.
    component SheetValue: PlainLabel {
        visible: text.length > 0
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Theme.textSecondary
    }

    Rectangle { anchors.fill: parent; color: "#80000000" }
    MouseArea { anchors.fill: parent }

    Surface {
        objectName: "sheetCard"
        anchors.centerIn: parent
        width: Math.min(400, sheet.width - 2 * Theme.spacingMedium)
        height: form.implicitHeight + 2 * Theme.spacingMedium
        radius: Theme.radiusLarge
        fill: Theme.backgroundElevated
        border.width: 1
        border.color: Theme.borderStrong

        ColumnLayout {
            id: form
            anchors.fill: parent
            anchors.margins: Theme.spacingMedium
            spacing: Theme.spacingMedium

            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    Layout.fillWidth: true
                    text: sheet.editor ? sheet.editor.heading : ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSizeHeadline
                    font.bold: true
                }
                Badge { Layout.alignment: Qt.AlignTop; visible: sheet.editor !== null && sheet.editor.isProposed; text: "Proposed"; textColor: Theme.warning; fill: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12) }
                Badge { objectName: "routineBadge"; Layout.alignment: Qt.AlignTop; visible: sheet.editor !== null && sheet.editor.isRoutine; text: "Routine"; textColor: Theme.textTertiary; fill: Qt.rgba(Theme.textTertiary.r, Theme.textTertiary.g, Theme.textTertiary.b, 0.12) }
                Badge { objectName: "unscheduledBadge"; Layout.alignment: Qt.AlignTop; visible: sheet.editor !== null && sheet.editor.isUnscheduled; text: "Schedule Off"; textColor: Theme.textTertiary; fill: Qt.rgba(Theme.textTertiary.r, Theme.textTertiary.g, Theme.textTertiary.b, 0.12) }
            }
            Divider { Layout.fillWidth: true; opacity: 0.3 }

            // Read-only rows: the names keep their width, the values wrap in the rest.
            GridLayout {
                visible: sheet.readOnly
                Layout.fillWidth: true
                columns: 2
                columnSpacing: Theme.spacingMedium
                PlainLabel { text: "Time"; Layout.alignment: Qt.AlignTop }
                SheetValue { text: sheet.editor ? sheet.editor.timeText : "" }
                PlainLabel { text: "Topic"; visible: topicValue.visible; Layout.alignment: Qt.AlignTop }
                SheetValue { id: topicValue; objectName: "topicValue"; text: sheet.editor ? sheet.editor.topic : "" }
                PlainLabel { text: "Participants"; visible: partValue.visible; Layout.alignment: Qt.AlignTop }
                SheetValue { id: partValue; text: sheet.editor ? sheet.editor.participantsText : "" }
                PlainLabel { text: "Department"; visible: departmentValue.visible; Layout.alignment: Qt.AlignTop }
                SheetValue { id: departmentValue; objectName: "departmentValue"; text: sheet.editor ? sheet.editor.department : "" }
                PlainLabel { text: "Notes"; visible: notesValue.visible; Layout.alignment: Qt.AlignTop }
                SheetValue { id: notesValue; text: sheet.editor ? sheet.editor.notes : "" }
                PlainLabel { text: "Created by"; visible: createdByValue.visible; Layout.alignment: Qt.AlignTop }
                SheetValue { id: createdByValue; objectName: "createdByValue"; text: sheet.editor ? sheet.editor.createdBy : ""; color: Theme.textTertiary }
            }

            // Input fields.
            ColumnLayout {
                visible: !sheet.readOnly
                Layout.fillWidth: true
                spacing: Theme.spacingMedium
                TextField {
                    id: titleField
                    objectName: "titleField"
                    Layout.fillWidth: true
                    placeholderText: "Event title"
                    text: sheet.editor ? sheet.editor.title : ""
                    onTextEdited: sheet.editor.title = text
                    onAccepted: sheet.viewModel.saveSheet()
                }
                RowLayout {
                    spacing: Theme.spacingSmall
                    CalendarDateTimeField {
                        objectName: "startField"
                        value: sheet.editor ? sheet.editor.start : new Date()
                        text: sheet.editor ? sheet.editor.startText : ""
                        onPicked: (year, month, day, hour, minute) => sheet.editor.setStartAt(year, month, day, hour, minute)
                    }
                    PlainLabel { text: "to"; color: Theme.textTertiary }
                    CalendarDateTimeField {
                        objectName: "endField"
                        value: sheet.editor ? sheet.editor.end : new Date()
                        text: sheet.editor ? sheet.editor.endText : ""
                        onPicked: (year, month, day, hour, minute) => sheet.editor.setEndAt(year, month, day, hour, minute)
                    }
                }
                TextField {
                    objectName: "topicField"
                    Layout.fillWidth: true
                    placeholderText: "Topic"
                    text: sheet.editor ? sheet.editor.topic : ""
                    onTextEdited: sheet.editor.topic = text
                    onAccepted: sheet.viewModel.saveSheet()
                }
                TextField {
                    Layout.fillWidth: true
                    placeholderText: "Participants (comma-separated)"
                    text: sheet.editor ? sheet.editor.participantsText : ""
                    onTextEdited: sheet.editor.participantsText = text
                    onAccepted: sheet.viewModel.saveSheet()
                }
                TextField {
                    Layout.fillWidth: true
                    placeholderText: "Tags (comma-separated)"
                    text: sheet.editor ? sheet.editor.tagsText : ""
                    onTextEdited: sheet.editor.tagsText = text
                    onAccepted: sheet.viewModel.saveSheet()
                }
                TextArea {
                    objectName: "notesField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    placeholderText: "Notes"
                    wrapMode: TextEdit.Wrap
                    text: sheet.editor ? sheet.editor.notes : ""
                    onTextChanged: if (sheet.editor && text !== sheet.editor.notes) sheet.editor.notes = text
                }
                PlainLabel {
                    objectName: "validationMessage"
                    visible: text.length > 0 && sheet.editor !== null && sheet.editor.title.length > 0
                    text: sheet.editor ? sheet.editor.validationMessage : ""
                    color: Theme.warning
                    font.pixelSize: Theme.fontSizeCaption
                }
            }

            PlainLabel {
                objectName: "sheetError"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: sheet.viewModel.sheetError
                color: Theme.error
                font.pixelSize: Theme.fontSizeCaption
            }

            Divider { Layout.fillWidth: true; opacity: 0.3 }

            RowLayout {
                Layout.fillWidth: true
                PlainButton {
                    objectName: "confirmButton"
                    visible: sheet.editor !== null && sheet.viewModel.canConfirm()
                    text: "Confirm"
                    leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                    fill: Theme.success
                    onClicked: sheet.viewModel.confirmSelected()
                }
                PlainButton {
                    objectName: "deleteButton"
                    visible: sheet.editor !== null && sheet.viewModel.canDelete()
                    text: "Delete"
                    textColor: Theme.error
                    leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                    fill: Theme.fill
                    onClicked: sheet.viewModel.deleteSelected()
                }
                Item { Layout.fillWidth: true }
                PlainButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    text: "Cancel"
                    leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                    fill: Theme.fill
                    onClicked: sheet.viewModel.closeSheet()
                }
                PlainButton {
                    objectName: "saveButton"
                    visible: !sheet.readOnly
                    enabled: sheet.editor !== null && sheet.editor.canSave && !sheet.viewModel.isBusy
                    text: sheet.editor && sheet.editor.mode === CalendarEventEditor.Create ? "Create" : "Save"
                    leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                    fill: Theme.accent
                    onClicked: sheet.viewModel.saveSheet()
                }
            }
        }
    }
}
