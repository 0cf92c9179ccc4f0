import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Browser

// The toolbar: back, the address field with its loading indicator, and Open in Browser.
RowLayout {
    id: toolbar

    required property BrowserPanelModel panel
    readonly property bool loading: panel.activeTab !== null && panel.activeTab.isLoading

    spacing: 8

    Item { implicitWidth: 8 }
    IconButton {
        objectName: "backButton"
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        iconName: "chevron.left"
        iconSize: 12
        frameSize: 28
        toolTipText: "Back"
        enabled: toolbar.panel.canGoBack
        onClicked: toolbar.panel.goBack()
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 28
        radius: 8
        color: Theme.surfaceBackground

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            Item {
                implicitWidth: 16
                implicitHeight: 16
                Spinner {
                    anchors.centerIn: parent
                    size: 14
                    visible: toolbar.loading
                }
                Icon {
                    anchors.centerIn: parent
                    visible: !toolbar.loading
                    name: "globe"
                    size: 14
                    color: Theme.textSecondary
                }
            }
            TextField {
                objectName: "addressField"
                Layout.fillWidth: true
                placeholderText: "Enter URL"
                placeholderTextColor: Theme.textTertiary
                color: "white"
                font.pixelSize: 13
                background: null
                selectByMouse: true
                text: toolbar.panel.urlText
                onTextEdited: toolbar.panel.urlText = text
                onAccepted: toolbar.panel.submitAddress()
            }
        }
    }
    PlainButton {
        objectName: "openInBrowserButton"
        iconName: "arrow.up.forward.square"
        iconSize: 12
        text: "Open in Browser"
        font.pixelSize: 12
        textColor: Theme.textSecondary
        onClicked: toolbar.panel.openInExternalBrowser()
    }
    Item { implicitWidth: 8 }
}
