import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls

// The organization templates as a gallery of cards: a click selects one,
// "Use Template" applies the selection. Says so when there is none to offer.
Item {
    id: selector

    property var templates
    property string selectedTemplateId
    property bool canApply: false
    signal templateSelected(string templateId)
    signal applyRequested()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        PlainLabel {
            text: qsTr("Choose a Template")
            font: Theme.headline
            color: Theme.textPrimary
        }

        PlainLabel {
            objectName: "noTemplatesLine"
            Layout.fillWidth: true
            visible: selector.templates && selector.templates.count === 0
            text: qsTr("No templates found. Add template folders to the _templates folder of your Velmo project path.")
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.textSecondary
        }

        ListView {
            id: gallery
            objectName: "templateGallery"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: selector.templates
            boundsBehavior: Flickable.StopAtBounds

            delegate: TemplateSelectorCard {
                width: ListView.view.width
                selected: templateId === selector.selectedTemplateId
                onClicked: selector.templateSelected(templateId)
            }
        }

        ProjectPanelProminentButton {
            objectName: "useTemplateButton"
            Layout.alignment: Qt.AlignRight
            visible: selector.templates && selector.templates.count > 0
            enabled: selector.canApply
            text: qsTr("Use Template")
            onClicked: selector.applyRequested()
        }
    }
}
