import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Calendar

// The create, edit and read-only sheet over the calendar. It stays open with
// the storage error when a write fails.
Item {
    id: sheet

    required property CalendarViewModel viewModel
    readonly property CalendarEventEditor editor: viewModel.editor
    readonly property bool readOnly: editor !== null && editor.mode === CalendarEventEditor.ReadOnly

    visible: editor !== null

    Rectangle { anchors.fill: parent; color: "#80000000" }
    MouseArea { anchors.fill: parent }

    Surface {
        anchors.centerIn: parent
        width: 400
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
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSizeHeadline
                    font.bold: true
                }
                Badge { visible: sheet.editor !== null && sheet.editor.isProposed; text: "Proposed"; textColor: Theme.warning; fill: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12) }
                Badge { visible: sheet.editor !== null && sheet.editor.isRoutine; text: "Routine"; textColor: Theme.textTertiary; fill: Qt.rgba(Theme.textTertiary.r, Theme.textTertiary.g, Theme.textTertiary.b, 0.12) }
            }
            Divider { Layout.fillWidth: true; opacity: 0.3 }

            // Read-only rows.
            GridLayout {
                visible: sheet.readOnly
                columns: 2
                columnSpacing: Theme.spacingMedium
                PlainLabel { text: "Time" }
                PlainLabel { text: sheet.editor ? sheet.editor.timeText : ""; color: Theme.textSecondary }
                PlainLabel { text: "Topic"; visible: topicValue.text.length > 0 }
                PlainLabel { id: topicValue; visible: text.length > 0; text: sheet.editor ? sheet.editor.topic : ""; color: Theme.textSecondary }
                PlainLabel { text: "Participants"; visible: partValue.text.length > 0 }
                PlainLabel { id: partValue; visible: text.length > 0; text: sheet.editor ? sheet.editor.participantsText : ""; color: Theme.textSecondary }
                PlainLabel { text: "Department"; visible: departmentValue.text.length > 0 }
                PlainLabel { id: departmentValue; objectName: "departmentValue"; visible: text.length > 0; text: sheet.editor ? sheet.editor.department : ""; color: Theme.textSecondary }
                PlainLabel { text: "Notes"; visible: notesValue.text.length > 0 }
                PlainLabel { id: notesValue; visible: text.length > 0; text: sheet.editor ? sheet.editor.notes : ""; color: Theme.textSecondary; wrapMode: Text.Wrap; Layout.fillWidth: true }
                PlainLabel { text: "Created by"; visible: createdByValue.text.length > 0 }
                PlainLabel { id: createdByValue; objectName: "createdByValue"; visible: text.length > 0; text: sheet.editor ? sheet.editor.createdBy : ""; color: Theme.textTertiary }
            }

            // Input fields.
            ColumnLayout {
                visible: !sheet.readOnly
                Layout.fillWidth: true
                spacing: Theme.spacingMedium
                TextField {
                    objectName: "titleField"
                    Layout.fillWidth: true
                    placeholderText: "Event title"
                    text: sheet.editor ? sheet.editor.title : ""
                    onTextEdited: sheet.editor.title = text
                }
                RowLayout {
                    spacing: Theme.spacingSmall
                    CalendarDateTimeField {
                        objectName: "startField"
                        value: sheet.editor ? sheet.editor.start : new Date()
                        onPicked: (day, hour, minute) => sheet.editor.setStartAt(day, hour, minute)
                    }
                    PlainLabel { text: "to"; color: Theme.textTertiary }
                    CalendarDateTimeField {
                        objectName: "endField"
                        value: sheet.editor ? sheet.editor.end : new Date()
                        onPicked: (day, hour, minute) => sheet.editor.setEndAt(day, hour, minute)
                    }
                }
                TextField {
                    Layout.fillWidth: true
                    placeholderText: "Topic"
                    text: sheet.editor ? sheet.editor.topic : ""
                    onTextEdited: sheet.editor.topic = text
                }
                TextField {
                    Layout.fillWidth: true
                    placeholderText: "Participants (comma-separated)"
                    text: sheet.editor ? sheet.editor.participantsText : ""
                    onTextEdited: sheet.editor.participantsText = text
                }
                TextField {
                    Layout.fillWidth: true
                    placeholderText: "Tags (comma-separated)"
                    text: sheet.editor ? sheet.editor.tagsText : ""
                    onTextEdited: sheet.editor.tagsText = text
                }
                TextArea {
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
