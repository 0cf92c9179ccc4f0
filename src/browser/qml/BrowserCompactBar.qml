import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Velmo.Theme
import Velmo.Controls
import Velmo.Browser

// The compact form: one thin row with the title, a loading bar and open, expand and close.
RowLayout {
    id: bar

    required property BrowserPanelModel panel
    readonly property var tab: panel.activeTab
    readonly property string pageTitle: tab ? tab.pageTitle : ""

    spacing: 8
    implicitHeight: 36

    Item { implicitWidth: 8 }
    ColumnLayout {
        Layout.minimumWidth: 60
        spacing: 0
        PlainLabel {
            text: "Browser"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: "white"
        }
        PlainLabel {
            Layout.maximumWidth: 200
            visible: bar.pageTitle.length > 0
            text: bar.pageTitle
            font.pixelSize: 10
            color: Theme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    ProgressBar {
        objectName: "compactLoading"
        Layout.fillWidth: true
        visible: bar.tab !== null && bar.tab.isLoading
        indeterminate: true
        palette.highlight: Theme.accent
    }
    Item {
        Layout.fillWidth: true
        visible: !(bar.tab !== null && bar.tab.isLoading)
    }
    IconButton {
        objectName: "openButton"
        iconName: "arrow.up.forward.square"
        iconSize: 13
        frameSize: 20
        toolTipText: "Open in Browser"
        onClicked: bar.panel.openInExternalBrowser()
    }
    IconButton {
        objectName: "expandButton"
        iconName: "chevron.down.circle.fill"
        iconSize: 13
        frameSize: 20
        toolTipText: "Expand browser"
        onClicked: bar.panel.expand()
    }
    IconButton {
        objectName: "compactCloseButton"
        iconName: "xmark.circle.fill"
        iconSize: 13
        frameSize: 20
        onClicked: bar.panel.close()
    }
    Item { implicitWidth: 8 }
}
