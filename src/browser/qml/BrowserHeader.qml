import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Browser

// The expanded form's header: the title with the page title under it, collapse and close.
RowLayout {
    id: header

    required property BrowserPanelModel panel
    readonly property string pageTitle: panel.activeTab ? panel.activeTab.pageTitle : ""

    spacing: Theme.spacingS

    Item { implicitWidth: 8 }
    ColumnLayout {
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.fillWidth: true
        spacing: 2
        PlainLabel {
            text: "Browser"
            font: Theme.headline
            color: "white"
        }
        PlainLabel {
            objectName: "headerPageTitle"
            Layout.fillWidth: true
            visible: header.pageTitle.length > 0
            text: header.pageTitle
            font: Theme.caption
            color: Theme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    IconButton {
        objectName: "collapseButton"
        iconName: "chevron.up.circle.fill"
        iconSize: 16
        frameSize: 22
        toolTipText: "Collapse to compact bar"
        onClicked: header.panel.collapse()
    }
    IconButton {
        objectName: "closeButton"
        iconName: "xmark.circle.fill"
        iconSize: 16
        frameSize: 22
        onClicked: header.panel.close()
    }
    Item { implicitWidth: 8 }
}
