import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Browser

// The strip under the toolbar that offers to import the user's exported
// browser cookies: one content per banner state, then a faint divider.
ColumnLayout {
    id: view

    required property BrowserPanelModel panel
    readonly property CookieImportBanner banner: CookieImportBanner { panel: view.panel }
    readonly property int bannerState: banner.state

    spacing: 0

    component PrimaryButton: PlainButton {
        opacity: 1
        textColor: "white"
        fill: Theme.accent
        font: Theme.caption
        leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
    }
    component SecondaryButton: PlainButton {
        textColor: Theme.textSecondary
        font: Theme.caption
    }
    component StepRow: RowLayout {
        property string number
        property string text
        spacing: 6
        PlainLabel {
            Layout.preferredWidth: 14
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignHCenter
            text: parent.number
            font.pixelSize: Theme.caption.pixelSize
            font.bold: true
            color: Theme.accent
        }
        PlainLabel {
            Layout.fillWidth: true
            text: parent.text
            font: Theme.caption
            color: Theme.textSecondary
            wrapMode: Text.WordWrap
        }
    }

    Item {
        Layout.fillWidth: true
        // Only the shown state's content sets the strip's height.
        implicitHeight: [idleContent, instructionsContent, importingContent, successContent, errorContent][view.bannerState].implicitHeight + 16

        Rectangle {
            anchors.fill: parent
            color: Theme.backgroundSecondary
            opacity: 0.85
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0.48, 1, 0.05)
        }

        StackLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            currentIndex: view.bannerState

            RowLayout {
                id: idleContent
                objectName: "idleContent"
                spacing: 8
                Icon { name: "arrow.down.circle.fill"; size: 18; color: Theme.accent }
                ColumnLayout {
                    spacing: 2
                    PlainLabel { text: "Import your Chrome cookies"; font: Theme.subheadline; color: "white" }
                    PlainLabel { text: "Skip re-logging in — use your existing session."; font: Theme.caption; color: Theme.textSecondary }
                }
                Item { Layout.fillWidth: true }
                PrimaryButton { objectName: "importButton"; text: "Import"; onClicked: view.banner.startImport() }
                SecondaryButton { objectName: "skipButton"; text: "Skip"; onClicked: view.banner.skip() }
            }

            ColumnLayout {
                id: instructionsContent
                objectName: "instructionsContent"
                spacing: 8
                RowLayout {
                    Icon { name: "info.circle.fill"; size: Theme.iconMedium; color: Theme.warning }
                    PlainLabel { text: "Export your cookies from Chrome first"; font: Theme.subheadline; color: "white" }
                    Item { Layout.fillWidth: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    StepRow { Layout.fillWidth: true; number: "1"; text: "Install the Velmo extension in Chrome" }
                    StepRow { Layout.fillWidth: true; number: "2"; text: "Click the extension icon in Chrome's toolbar" }
                    StepRow { Layout.fillWidth: true; number: "3"; text: "Click \"Export to Velmo\"" }
                    StepRow { Layout.fillWidth: true; number: "4"; text: "Come back here and tap Import again" }
                }
                RowLayout {
                    PrimaryButton { objectName: "tryAgainButton"; text: "Try Again"; onClicked: view.banner.startImport() }
                    Item { Layout.fillWidth: true }
                    SecondaryButton { objectName: "skipForNowButton"; text: "Skip for now"; onClicked: view.banner.skip() }
                }
            }

            RowLayout {
                id: importingContent
                objectName: "importingContent"
                spacing: 8
                Spinner { size: 14 }
                PlainLabel { text: "Importing cookies..."; font: Theme.subheadline; color: Theme.textSecondary }
                Item { Layout.fillWidth: true }
            }

            RowLayout {
                id: successContent
                objectName: "successContent"
                spacing: 8
                Icon { name: "checkmark.circle.fill"; size: 18; color: Theme.success }
                PlainLabel {
                    objectName: "successText"
                    text: view.banner.importedCount + " cookies imported!"
                    font: Theme.subheadline
                    color: Theme.success
                }
                Item { Layout.fillWidth: true }
            }

            RowLayout {
                id: errorContent
                objectName: "errorContent"
                spacing: 8
                Icon { name: "exclamationmark.triangle.fill"; size: 18; color: Theme.warning }
                ColumnLayout {
                    spacing: 2
                    PlainLabel { text: "Import failed"; font: Theme.subheadline; color: "white" }
                    PlainLabel {
                        objectName: "errorText"
                        text: view.banner.errorText
                        font: Theme.caption
                        color: Theme.textSecondary
                    }
                }
                Item { Layout.fillWidth: true }
                PrimaryButton { objectName: "retryButton"; text: "Retry"; onClicked: view.banner.startImport() }
                SecondaryButton { objectName: "errorSkipButton"; text: "Skip"; onClicked: view.banner.skip() }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }
}
