import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// Offered while the folder has no organization of its own: opens the template
// selector; says why when the last bootstrap failed.
Surface {
    id: card

    required property var panelModel

    fill: Theme.surfaceBackground
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 4

            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("No Organization Detected")
                font.pixelSize: Theme.caption.pixelSize
                font.bold: true
                color: Theme.textPrimary
            }

            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Add Velmo departments and agents to this folder.")
                font.pixelSize: Theme.caption2.pixelSize
                color: Theme.textSecondary
            }
        }

        PlainLabel {
            objectName: "bootstrapError"
            Layout.fillWidth: true
            visible: card.panelModel.errorText.length > 0
            text: card.panelModel.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: Theme.caption2.pixelSize
            color: Theme.error
        }

        ProjectPanelProminentButton {
            objectName: "bootstrapButton"
            Layout.alignment: Qt.AlignHCenter
            small: true
            text: qsTr("Bootstrap Velmo")
            onClicked: card.panelModel.openTemplateSelector()
        }
    }
}
