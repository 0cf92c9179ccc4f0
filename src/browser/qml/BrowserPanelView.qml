import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Browser

// The browser panel: the expanded header and toolbar or the compact bar, the
// tab bar, and the page area with the active tab's web view or the empty state.
Item {
    id: root

    required property BrowserPanelModel panel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            Layout.fillWidth: true
            active: root.panel.isCompact
            visible: active
            sourceComponent: BrowserCompactBar { objectName: "compactBar"; panel: root.panel }
        }
        // Switching forms removes the other form's views; they start afresh.
        Loader {
            Layout.fillWidth: true
            active: !root.panel.isCompact
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 0
                BrowserHeader { objectName: "browserHeader"; Layout.fillWidth: true; panel: root.panel }
                BrowserToolbar { objectName: "browserToolbar"; Layout.fillWidth: true; panel: root.panel }
                // A new banner (at its first state) each time the set-up is unfinished.
                Loader {
                    objectName: "cookieBannerLoader"
                    Layout.fillWidth: true
                    active: !root.panel.browserSetup
                    visible: active
                    sourceComponent: CookieImportBannerView { panel: root.panel }
                }
            }
        }
        BrowserTabBar {
            Layout.fillWidth: true
            panel: root.panel
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BrowserWebViewHost {
                objectName: "webViewHost"
                anchors.fill: parent
                tabManager: root.panel.tabManager
            }
            BrowserEmptyState {
                objectName: "emptyState"
                anchors.fill: parent
                visible: root.panel.showsEmptyState
            }
        }
    }
}
