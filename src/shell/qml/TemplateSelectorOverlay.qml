import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// The template selector over the content area: a scrim, nearly opaque so the
// tree under it does not compete with the chooser's text, that closes it on a
// click, the close button and the template chooser, opened on its gallery; a
// choice is applied by the panel's model. Fades in and out.
Item {
    id: overlay

    required property var panelModel

    objectName: "templateSelectorOverlay"
    opacity: panelModel.showingTemplateSelector ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation {
            duration: 200
        }
    }

    // Opened from the keys (the bootstrap button reached by Tab), the chooser takes the keyboard.
    onVisibleChanged: {
        const focused = overlay.Window.activeFocusItem
        if (visible && focused && focused.visualFocus === true)
            Qt.callLater(() => { if (chooserContent.item) chooserContent.item.selection.focusPage(Qt.TabFocusReason) })
    }

    // Modal while it shows: Tab and Shift+Tab stay in it.
    SheetFocus { sheet: overlay }

    Rectangle {
        objectName: "templateSelectorScrim"
        anchors.fill: parent
        color: Theme.overlayBackdrop

        DismissArea {
            anchors.fill: parent
            onDismissed: overlay.panelModel.closeTemplateSelector()
        }
    }

    // The chooser is made at the first opening.
    ContentOnDemand {
        id: chooserContent
        anchors.fill: parent
        shown: overlay.visible
        sourceComponent: Component {
            ColumnLayout {
                readonly property alias selection: selection
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12

                    Item {
                        Layout.fillWidth: true
                    }

                    IconButton {
                        objectName: "closeTemplateSelectorButton"
                        iconName: "xmark.circle.fill"
                        iconSize: 20
                        frameSize: 24
                        iconColor: Theme.textTertiary
                        onClicked: overlay.panelModel.closeTemplateSelector()
                    }
                }

                TemplateSelectionView {
                    id: selection
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 16
                    chooser: overlay.panelModel.chooser
                }
            }
        }
    }
}
