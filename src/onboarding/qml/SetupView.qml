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
    readonly property color tertiaryText: Qt.rgba(1, 1, 1, 0.45)
    readonly property color accent: PanelLayoutMockupGeometry.accent(model.selectedLayoutStyle)
    readonly property color tint: Qt.rgba(0.078, 0.086, 0.118, 1)

    // The window follows the card's measured size.
    onWidthChanged: reportSize()
    onImplicitHeightChanged: reportSize()
    Component.onCompleted: reportSize()
    function reportSize() { model.reportPanelSize(width, implicitHeight) }

    // The step's main button, which Return presses unless the keyboard has
    // reached another button; none in steps that only wait or go back.
    readonly property Item mainButton: model.stateName === "layoutHotkeys" ? continueButton
        : body.item && body.item.mainButton !== undefined ? body.item.mainButton : null
    function pressMainButton(event) {
        const button = mainButton
        event.accepted = button !== null && button.visible && button.enabled
        if (event.accepted)
            button.clicked()
    }
    focus: true
    Keys.onReturnPressed: (event) => pressMainButton(event)
    Keys.onEnterPressed: (event) => pressMainButton(event)
    // A step that goes takes the control the keyboard was on with it (Continue
    // on the layout step): the card takes the keyboard back, so that Return
    // presses the next step's main button.
    function keepKeyboard() {
        if (!root.activeFocus)
            root.forceActiveFocus()
    }
    Connections {
        target: root.model
        function onStateNameChanged() { Qt.callLater(root.keepKeyboard) }
    }

    width: 620
    implicitHeight: column.implicitHeight
    radius: 16
    color: tint
    border.color: Qt.rgba(1, 1, 1, 0.2)
    Behavior on color { ColorAnimation { duration: 300 } }
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Item {
            id: header
            objectName: "setupHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            readonly property bool showsMockup: root.model.stateName === "layoutHotkeys"

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.9) }
                    GradientStop { position: 0.5; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12) }
                    GradientStop { position: 1; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.85) }
                }
            }
            PixelWaveText {
                objectName: "setupWordmark"
                x: header.showsMockup ? 32 : (parent.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                baseColor: Qt.rgba(1, 1, 1, 0.85)
                dimColor: Qt.rgba(1, 1, 1, 0.12)
                cycleDuration: 6
                dotSize: 2
                dotSpacing: 2.8
                animating: root.visible
            }
            PanelLayoutMockup {
                objectName: "headerMockup"
                visible: header.showsMockup
                anchors.right: parent.right
                anchors.rightMargin: 32
                anchors.verticalCenter: parent.verticalCenter
                width: 160
                height: 110
                panelLayout: root.model.selectedPanelLayout
                layoutStyle: root.model.selectedLayoutStyle
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 24
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: root.color }
                }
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
                case "configurationComplete": return root.model.configurationFailed ? registrationFailedStep : checkingStep
                case "layoutHotkeys": return layoutStep
                case "handoff": return handoffStep
                default: return checkingStep
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 20
            implicitHeight: Math.max(dots.implicitHeight, continueButton.visible ? continueButton.implicitHeight : 0)
            Row {
                id: dots
                objectName: "stepDots"
                anchors.centerIn: parent
                spacing: 8
                Repeater {
                    model: 4
                    Rectangle {
                        required property int index
                        readonly property bool current: index === root.model.footerStep
                        anchors.verticalCenter: parent.verticalCenter
                        width: current ? 24 : 8
                        height: 8
                        radius: 4
                        color: current ? "white" : Qt.rgba(1, 1, 1, 0.25)
                        Behavior on width { SpringAnimation { spring: 4; damping: 0.4 } }
                    }
                }
            }
            PlainButton {
                id: continueButton
                objectName: "continueButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: opacity > 0
                opacity: root.model.stateName === "layoutHotkeys" ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
                leftPadding: 20; rightPadding: 20; topPadding: 10; bottomPadding: 10
                radius: 8
                fill: Qt.rgba(1, 1, 1, 0.12)
                font.pixelSize: 14
                font.weight: Font.Medium
                textColor: "white"
                text: qsTr("Continue")
                onClicked: root.model.proceedToHandoff()
            }
        }
    }

    component ActionButton: PlainButton {
        Layout.alignment: Qt.AlignHCenter
        leftPadding: 16; rightPadding: 16; topPadding: 8; bottomPadding: 8
        radius: 8
        fill: Qt.rgba(1, 1, 1, 0.12)
        font.pixelSize: 13
        font.weight: Font.Medium
        textColor: "white"
        Rectangle { anchors.fill: parent; radius: 8; color: "transparent"; border.color: Qt.rgba(1, 1, 1, 0.2); border.width: 1 }
    }

    component TextButton: PlainButton {
        property real textOpacity: 0.5
        Layout.alignment: Qt.AlignHCenter
        font.pixelSize: 12
        font.weight: Font.Medium
        textColor: Qt.rgba(1, 1, 1, textOpacity)
    }

    component ErrorBanner: Rectangle {
        property string message
        Layout.fillWidth: true
        implicitHeight: bannerRow.implicitHeight + 24
        radius: 8
        color: Qt.rgba(1, 0.584, 0, 0.15)
        RowLayout {
            id: bannerRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Icon { name: "exclamationmark.triangle.fill"; color: "orange"; size: 16 }
            PlainLabel { Layout.fillWidth: true; wrapMode: Text.Wrap; text: parent.parent.message; color: root.secondaryText; font.pixelSize: 13 }
        }
    }

    component Heading: ColumnLayout {
        property string title
        property string subtitle
        Layout.fillWidth: true
        spacing: 8
        PlainLabel { Layout.alignment: Qt.AlignHCenter; text: parent.title; color: root.primaryText; font.pixelSize: 15; font.weight: Font.DemiBold }
        PlainLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.subtitle
            color: root.secondaryText
            font.pixelSize: 13
        }
    }

    component ProviderCard: Item {
        id: card
        property string name
        property string description
        property string badge
        property int provider: -1
        property string logo
        readonly property bool disabled: provider < 0
        readonly property bool selected: !disabled && provider === root.model.selectedSetupProvider
        objectName: "providerCard_" + name
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: cardColumn.implicitHeight
        opacity: disabled ? 0.6 : 1
        // Tab and the arrows reach a card; Space chooses it, Return chooses it and goes on.
        activeFocusOnTab: !disabled
        Keys.onSpacePressed: root.model.chooseProviderCard(card.provider)
        Keys.onReturnPressed: (event) => {
            root.model.chooseProviderCard(card.provider)
            event.accepted = false
        }
        Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
        Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        FocusRing { controlRadius: 12 }

        ColumnLayout {
            id: cardColumn
            width: parent.width
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 120
                radius: 12
                clip: true
                color: Qt.rgba(1, 1, 1, card.selected ? 0.06 : 0.02)
                border.color: Qt.rgba(1, 1, 1, card.selected ? 0.3 : 0.08)
                border.width: card.selected ? 1.5 : 1
                Behavior on color { ColorAnimation { duration: 200 } }
                Rectangle {
                    anchors.centerIn: parent
                    width: 40; height: 40; radius: 20
                    color: "transparent"
                    border.color: Qt.rgba(1, 1, 1, card.disabled ? 0.3 : 0.8)
                    border.width: 1.5
                    PlainLabel {
                        anchors.centerIn: parent
                        text: card.logo
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: Qt.rgba(1, 1, 1, card.disabled ? 0.3 : 0.8)
                    }
                }
                Rectangle {
                    objectName: "ribbon"
                    visible: card.badge.length > 0
                    width: 140
                    height: ribbonText.implicitHeight + 8
                    x: 28 - width / 2
                    y: 28 - height / 2
                    rotation: -45
                    color: Qt.rgba(1, 1, 1, 0.1)
                    PlainLabel {
                        id: ribbonText
                        anchors.centerIn: parent
                        text: card.badge.toUpperCase()
                        font.pixelSize: 8
                        font.bold: true
                        font.letterSpacing: 0.8
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                }
            }
            Item { implicitHeight: 10 }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                text: card.name
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, card.disabled ? 0.3 : 0.85)
            }
            Item { implicitHeight: 4 }
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: card.description
                maximumLineCount: 2
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, card.disabled ? 0.15 : 0.45)
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: card.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: root.model.chooseProviderCard(card.provider)
        }
    }

    Component { id: idleStep; Item { implicitHeight: 60; Spinner { anchors.centerIn: parent } } }

    Component {
        id: checkingStep
        ColumnLayout {
            spacing: 16
            Heading { Layout.topMargin: 16; title: root.model.title; subtitle: root.model.subtitle }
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
            readonly property Item mainButton: downloadAndSetUpButton
            spacing: 24
            RowLayout {
                Layout.topMargin: 16
                spacing: 12
                ProviderCard { name: "Gemini"; logo: "G"; description: "Great for brainstorming –\nSmall but hard tasks"; badge: "soon"; provider: -1 }
                ProviderCard { name: "Anthropic"; logo: "A"; description: "Best consistency –\nEngineering tasks"; badge: "recommended"; provider: 0 }
                ProviderCard { name: "OpenAI"; logo: "O"; description: "Best natural language\noutputs"; provider: 1 }
            }
            ActionButton {
                id: downloadAndSetUpButton
                objectName: "downloadAndSetUpButton"
                iconName: "arrow.down.circle"
                text: qsTr("Download & Set Up")
                onClicked: root.model.downloadAndSetUp()
            }
        }
    }

    Component {
        id: downloadStep
        ColumnLayout {
            spacing: 20
            ColumnLayout {
                Layout.topMargin: 24
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                PlainLabel { objectName: "downloadTitle"; Layout.alignment: Qt.AlignHCenter; text: qsTr("Downloading ") + root.model.selectedProviderName; color: root.primaryText; font.pixelSize: 15; font.weight: Font.DemiBold }
                PlainLabel { objectName: "byteLine"; Layout.alignment: Qt.AlignHCenter; text: root.model.byteLine; color: root.tertiaryText; font.family: "monospace"; font.pixelSize: 12 }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                color: Qt.rgba(1, 1, 1, 0.08)
                Rectangle {
                    height: parent.height; radius: 4
                    width: parent.width * root.model.downloadProgress
                    color: Theme.accent
                    Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                }
            }
            TextButton {
                objectName: "cancelDownloadButton"
                text: qsTr("Cancel")
                onClicked: root.model.cancelDownload()
            }
        }
    }

    Component {
        id: downloadFailedStep
        ColumnLayout {
            readonly property Item mainButton: retryDownloadButton
            spacing: 16
            ErrorBanner { message: root.model.downloadFailureMessage }
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                ActionButton { id: retryDownloadButton; objectName: "retryDownloadButton"; iconName: "arrow.clockwise"; text: qsTr("Retry Download"); onClicked: root.model.retryDownload() }
                TextButton { objectName: "websiteButton"; iconName: "arrow.up.forward.square"; text: qsTr("Install from their website instead"); onClicked: root.model.installFromWebsite() }
            }
        }
    }

    Component {
        id: manualStep
        ColumnLayout {
            spacing: 20
            Heading { Layout.topMargin: 16; title: qsTr("Waiting for ") + root.model.selectedProviderName; subtitle: qsTr("Install from the website, then come back here.\nWe'll detect it automatically.") }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 10
                Spinner { scale: 0.8 }
                PlainLabel { text: qsTr("Checking every 5 seconds..."); color: root.tertiaryText; font.pixelSize: 12 }
            }
            TerminalOutputView {
                visible: root.model.terminalOutput.length > 0
                Layout.fillWidth: true
                Layout.minimumHeight: 80
                Layout.preferredHeight: 120
                Layout.maximumHeight: 150
                output: root.model.terminalOutput
                isRunning: true
            }
            TextButton { objectName: "goBackButton"; text: qsTr("Go back"); onClicked: root.model.backToProviders() }
        }
    }

    Component {
        id: signInStep
        ColumnLayout {
            readonly property Item mainButton: openLoginButton
            spacing: 20
            Heading { Layout.topMargin: 24; title: qsTr("Sign in to ") + root.model.providerName; subtitle: qsTr("Your browser will open for authentication.") }
            ActionButton { id: openLoginButton; objectName: "openLoginButton"; enabled: root.model.canOpenLogin; iconName: "arrow.up.forward.square"; text: qsTr("Open Login"); onClicked: root.model.openLoginClicked() }
            ColumnLayout {
                objectName: "loginUrlBox"
                visible: root.model.loginUrl.length > 0
                Layout.fillWidth: true
                spacing: 4
                PlainLabel { Layout.alignment: Qt.AlignHCenter; text: qsTr("If your browser did not open, use this address:"); color: root.tertiaryText; font.pixelSize: 12 }
                PlainLabel {
                    objectName: "loginUrlLink"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    text: root.model.loginUrl
                    color: Theme.accent
                    font.underline: true
                    font.pixelSize: 12
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.openLoginUrl()
                    }
                }
            }
            TextButton { objectName: "skipButton"; text: qsTr("Skip for now"); onClicked: root.model.skipAuthClicked() }
        }
    }

    Component {
        id: registrationFailedStep
        ColumnLayout {
            readonly property Item mainButton: retryConfigurationButton
            spacing: 16
            ErrorBanner { objectName: "registrationError"; Layout.topMargin: 16; message: root.model.subtitle }
            ActionButton { id: retryConfigurationButton; objectName: "retryConfigurationButton"; iconName: "arrow.clockwise"; text: qsTr("Retry"); onClicked: root.model.retryConfiguration() }
        }
    }

    Component {
        id: failureStep
        ColumnLayout {
            readonly property Item mainButton: retrySetupButton
            spacing: 16
            ErrorBanner { Layout.topMargin: 16; message: root.model.subtitle }
            ActionButton { id: retrySetupButton; objectName: "retrySetupButton"; iconName: "arrow.clockwise"; text: qsTr("Retry Setup"); onClicked: root.model.retryAfterFailure() }
        }
    }

    Component {
        id: layoutStep
        LayoutHotkeysStepView { model: root.model }
    }

    Component {
        id: handoffStep
        HandoffStepView { model: root.model; onConfirmed: root.completed() }
    }
}
