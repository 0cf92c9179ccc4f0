import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Onboarding

// The setup card: wordmark header, the body of the controller's state and the
// four step dots. It reports its height so the window can follow it.
Rectangle {
    id: root

    required property SetupViewModel model
    signal completed()

    readonly property color primaryText: Qt.rgba(1, 1, 1, 0.95)
    readonly property color secondaryText: Qt.rgba(1, 1, 1, 0.7)

    width: 620
    implicitHeight: column.implicitHeight
    radius: 16
    color: Qt.rgba(0.078, 0.086, 0.118, 1)
    border.color: Qt.rgba(1, 1, 1, 0.2)
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            PixelWaveText {
                anchors.centerIn: parent
                baseColor: Qt.rgba(1, 1, 1, 0.85)
                dimColor: Qt.rgba(1, 1, 1, 0.12)
                dotSize: 2
                dotSpacing: 2.8
                animating: root.visible
            }
        }

        Loader {
            id: body
            objectName: "setupBody"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 24
            sourceComponent: {
                switch (root.model.stateName) {
                case "idle": return idleStep
                case "selectingProvider": return providerStep
                case "downloading": return downloadStep
                case "downloadFailed": return downloadFailedStep
                case "waitingForManualInstall": return manualStep
                case "authenticating": return signInStep
                case "failed": return failureStep
                case "layoutHotkeys": return layoutStep
                case "handoff": return handoffStep
                default: return checkingStep
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 20
            Item { Layout.fillWidth: true }
            Repeater {
                model: 4
                Rectangle {
                    width: index === root.model.footerStep ? 24 : 8
                    height: 8
                    radius: 4
                    color: index === root.model.footerStep ? "white" : Qt.rgba(1, 1, 1, 0.25)
                }
            }
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "continueButton"
                visible: root.model.stateName === "layoutHotkeys"
                text: qsTr("Continue")
                onClicked: root.model.proceedToHandoff()
            }
        }
    }

    component Heading: ColumnLayout {
        property string title
        property string subtitle
        Layout.fillWidth: true
        spacing: 8
        PlainLabel { Layout.alignment: Qt.AlignHCenter; text: parent.title; color: root.primaryText; font.bold: true }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.subtitle
            color: root.secondaryText
        }
    }

    Component { id: idleStep; Item { implicitHeight: 60; Spinner { anchors.centerIn: parent } } }

    Component {
        id: checkingStep
        ColumnLayout {
            spacing: 16
            Item { implicitHeight: 16 }
            Heading { title: root.model.title; subtitle: root.model.subtitle }
            TerminalOutputView {
                Layout.fillWidth: true
                Layout.preferredHeight: 180
                output: root.model.terminalOutput
                isRunning: root.model.isTerminalRunning
            }
        }
    }

    Component {
        id: providerStep
        ColumnLayout {
            spacing: 24
            Item { implicitHeight: 16 }
            RowLayout {
                spacing: 12
                Repeater {
                    model: [
                        { name: "Gemini", description: "Great for brainstorming –\nSmall but hard tasks", badge: "soon", provider: -1 },
                        { name: "Anthropic", description: "Best consistency –\nEngineering tasks", badge: "recommended", provider: 0 },
                        { name: "OpenAI", description: "Best natural language\noutputs", badge: "", provider: 1 }
                    ]
                    Rectangle {
                        objectName: "providerCard_" + modelData.name
                        readonly property bool selected: modelData.provider === root.model.selectedSetupProvider
                        Layout.fillWidth: true
                        implicitHeight: 160
                        radius: 12
                        opacity: modelData.provider < 0 ? 0.6 : 1
                        color: Qt.rgba(1, 1, 1, selected ? 0.06 : 0.02)
                        border.color: Qt.rgba(1, 1, 1, selected ? 0.3 : 0.08)
                        border.width: selected ? 1.5 : 1
                        ColumnLayout {
                            anchors.centerIn: parent
                            PlainLabel { Layout.alignment: Qt.AlignHCenter; visible: modelData.badge !== ""; text: modelData.badge.toUpperCase(); font.pixelSize: 8; color: root.secondaryText }
                            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: modelData.name; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 14 }
                            PlainLabel { Layout.alignment: Qt.AlignHCenter; horizontalAlignment: Text.AlignHCenter; text: modelData.description; color: Qt.rgba(1, 1, 1, 0.45); font.pixelSize: 11 }
                        }
                        MouseArea { anchors.fill: parent; onClicked: root.model.chooseProviderCard(modelData.provider) }
                    }
                }
            }
            PlainButton {
                objectName: "downloadAndSetUpButton"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Download & Set Up")
                onClicked: root.model.downloadAndSetUp()
            }
        }
    }

    Component {
        id: downloadStep
        ColumnLayout {
            spacing: 20
            Item { implicitHeight: 24 }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: qsTr("Downloading ") + root.model.selectedProviderName; color: root.primaryText }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: root.model.byteLine; color: Qt.rgba(1, 1, 1, 0.45); font.family: "monospace"; font.pixelSize: 12 }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                color: Qt.rgba(1, 1, 1, 0.08)
                Rectangle { height: parent.height; radius: 4; width: parent.width * root.model.downloadProgress; color: Theme.styleAccent }
            }
            PlainButton {
                objectName: "cancelDownloadButton"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Cancel")
                onClicked: root.model.cancelDownload()
            }
        }
    }

    Component {
        id: downloadFailedStep
        ColumnLayout {
            spacing: 16
            PlainLabel { Layout.fillWidth: true; wrapMode: Text.Wrap; text: root.model.downloadFailureMessage; color: root.secondaryText }
            PlainButton { objectName: "retryDownloadButton"; Layout.alignment: Qt.AlignHCenter; text: qsTr("Retry Download"); onClicked: root.model.retryDownload() }
            PlainButton { objectName: "websiteButton"; Layout.alignment: Qt.AlignHCenter; text: qsTr("Install from their website instead"); onClicked: root.model.installFromWebsite() }
        }
    }

    Component {
        id: manualStep
        ColumnLayout {
            spacing: 20
            Item { implicitHeight: 16 }
            Heading { title: qsTr("Waiting for ") + root.model.selectedProviderName; subtitle: qsTr("Install from the website, then come back here.\nWe'll detect it automatically.") }
            PlainLabel { Layout.alignment: Qt.AlignHCenter; text: qsTr("Checking every 5 seconds..."); color: Qt.rgba(1, 1, 1, 0.45); font.pixelSize: 12 }
            TerminalOutputView {
                visible: root.model.terminalOutput.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                output: root.model.terminalOutput
                isRunning: true
            }
            PlainButton { objectName: "goBackButton"; Layout.alignment: Qt.AlignHCenter; text: qsTr("Go back"); onClicked: root.model.backToProviders() }
        }
    }

    Component {
        id: signInStep
        ColumnLayout {
            spacing: 20
            Item { implicitHeight: 24 }
            Heading { title: qsTr("Sign in to ") + root.model.providerName; subtitle: qsTr("Your browser will open for authentication.") }
            PlainButton { objectName: "openLoginButton"; Layout.alignment: Qt.AlignHCenter; enabled: root.model.canOpenLogin; text: qsTr("Open Login"); onClicked: root.model.openLoginClicked() }
            PlainButton { objectName: "skipButton"; Layout.alignment: Qt.AlignHCenter; text: qsTr("Skip for now"); onClicked: root.model.skipAuthClicked() }
        }
    }

    Component {
        id: failureStep
        ColumnLayout {
            spacing: 16
            PlainLabel { Layout.fillWidth: true; wrapMode: Text.Wrap; text: root.model.subtitle; color: root.secondaryText }
            PlainButton { objectName: "retrySetupButton"; Layout.alignment: Qt.AlignHCenter; text: qsTr("Retry Setup"); onClicked: root.model.retryAfterFailure() }
        }
    }

    Component {
        id: layoutStep
        ColumnLayout {
            spacing: 12
            Heading { title: root.model.title; subtitle: root.model.subtitle }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: ["Full Height", "Compact", "Docked", "Zen", "Spotlight"]
                    PlainButton {
                        text: modelData
                        opacity: index === root.model.selectedPanelLayout ? 1 : 0.5
                        onClicked: root.model.selectedPanelLayout = index
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: ["Deep Ocean", "Labradorite", "Matrix", "Solid Snake", "Rose Gold", "Smoky Quartz"]
                    PlainButton {
                        text: modelData
                        opacity: index === root.model.selectedLayoutStyle ? 1 : 0.5
                        onClicked: root.model.selectedLayoutStyle = index
                    }
                }
            }
        }
    }

    Component {
        id: handoffStep
        ColumnLayout {
            spacing: 24
            Item { implicitHeight: 12 }
            Heading { title: qsTr("Velmo lives in your tray"); subtitle: qsTr("Press the hotkey anywhere to summon Velmo.") }
            PlainButton {
                objectName: "handoffButton"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Got it — hide Velmo")
                onClicked: root.completed()
            }
        }
    }
}
