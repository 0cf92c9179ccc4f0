import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// The waitlist sheet of a coming-soon template: the e-mail field, "Join" and
// "Cancel"; after success the confirmation and "Done". The address stays in
// the field after an error so it can be corrected.
ColumnLayout {
    id: sheetView

    required property WaitlistSheetModel sheet

    spacing: 24

    // Modal: the keys stay in the sheet, the address field has the keyboard
    // as it opens, Return there joins and Escape cancels.
    SheetFocus { sheet: sheetView; first: field; onDismissed: sheetView.sheet.close() }

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "envelope.badge.fill"
            color: "#8B5CF6"
            size: 36
        }
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Join the Waitlist")
            font: Theme.title2
            color: Qt.rgba(1, 1, 1, 0.95)
        }
        PlainLabel {
            objectName: "waitlistDescription"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 320
            Layout.preferredWidth: 320
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sheetView.sheet.descriptionText
            font: Theme.subheadline
            color: Qt.rgba(1, 1, 1, 0.7)
        }
    }

    ColumnLayout {
        objectName: "waitlistSuccess"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 16
        Layout.bottomMargin: 16
        visible: sheetView.sheet.succeeded
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.circle.fill"
            color: Theme.success
            size: 28
        }
        PlainLabel {
            text: qsTr("You're on the list!")
            font: Theme.subheadline
            color: Qt.rgba(1, 1, 1, 0.95)
        }
    }

    TextField {
        id: field
        objectName: "waitlistEmailField"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 320
        visible: !sheetView.sheet.succeeded
        enabled: !sheetView.sheet.loading
        placeholderText: "you@example.com"
        text: sheetView.sheet.email
        onTextEdited: sheetView.sheet.email = text
        onAccepted: if (sheetView.sheet.canJoin) sheetView.sheet.join()
        font: Theme.body
        color: Qt.rgba(1, 1, 1, 0.95)
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.45)
        padding: 12
        background: Rectangle {
            radius: 12
            color: Theme.surfaceBackground
            border.width: 1
            border.color: Theme.cardBorder
        }
    }

    PlainLabel {
        objectName: "waitlistError"
        Layout.alignment: Qt.AlignHCenter
        visible: sheetView.sheet.showsError
        text: qsTr("Something went wrong. Please try again.")
        font: Theme.caption
        color: Theme.error
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        PlainButton {
            objectName: "waitlistCancelButton"
            text: qsTr("Cancel")
            textColor: Qt.rgba(1, 1, 1, 0.7)
            onClicked: sheetView.sheet.close()
        }
        ProminentButton {
            objectName: "waitlistDoneButton"
            visible: sheetView.sheet.succeeded
            text: qsTr("Done")
            onClicked: sheetView.sheet.close()
        }
        ProminentButton {
            objectName: "waitlistJoinButton"
            visible: !sheetView.sheet.succeeded
            enabled: sheetView.sheet.canJoin
            text: sheetView.sheet.loading ? "" : qsTr("Join")
            onClicked: sheetView.sheet.join()
            Spinner {
                objectName: "waitlistSpinner"
                anchors.centerIn: parent
                visible: sheetView.sheet.loading
                size: 14
                color: "white"
            }
        }
    }
}
