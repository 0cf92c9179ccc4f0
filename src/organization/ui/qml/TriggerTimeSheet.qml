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
    onRejected: overview.cancelCustomTrigger()
    onClosed: if (overview.sheetOpen) overview.cancelCustomTrigger()

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        PlainLabel { text: qsTr("Set Trigger Time"); font.pixelSize: Theme.fontSizeHeadline }
        PlainLabel { text: sheet.overview.sheetRoutineName; color: "#B3FFFFFF" }
        RowLayout {
            spacing: 4
            Tumbler {
                objectName: "hourTumbler"
                Layout.preferredWidth: 70
                model: 24
                currentIndex: sheet.overview.customTriggerHour
                onCurrentIndexChanged: sheet.overview.customTriggerHour = currentIndex
                delegate: PlainLabel { required property int modelData; text: String(modelData).padStart(2, "0"); horizontalAlignment: Text.AlignHCenter }
            }
            PlainLabel { text: ":"; font.bold: true; color: "#B3FFFFFF" }
            Tumbler {
                objectName: "minuteTumbler"
                Layout.preferredWidth: 70
                model: 60
                currentIndex: sheet.overview.customTriggerMinute
                onCurrentIndexChanged: sheet.overview.customTriggerMinute = currentIndex
                delegate: PlainLabel { required property int modelData; text: String(modelData).padStart(2, "0"); horizontalAlignment: Text.AlignHCenter }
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
            Button { text: qsTr("Cancel"); onClicked: sheet.overview.cancelCustomTrigger() }
            Button { text: qsTr("Apply"); highlighted: true; onClicked: sheet.overview.applyCustomTrigger() }
        }
    }
}
